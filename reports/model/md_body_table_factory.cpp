/*
 * Builds a body table owned by the given page component, starting with one row of one cell, and
 * hands it out as a page item.
 */
#include "reports/model/md_body_table_factory.h"

#include "reports/model/md_body_table.h"

namespace kuv::Reports {

std::string TMDBodyTableFactory::GetCaption() const { return "Tabela de Corpo"; }

IntfPtr<IMDPageItem> TMDBodyTableFactory::CreateItem(TComponent& page) {
  IMDPage* pageIntf = nullptr;
  page.GetInterface(IMDPage::IID, reinterpret_cast<void**>(&pageIntf));
  // Takes over the reference GetInterface handed out, so it is released on return.
  const IntfPtr<IMDPage> owned = IntfPtr<IMDPage>::Attach(pageIntf);
  TMDBodyTable* table = page.Own(std::make_unique<TMDBodyTable>(pageIntf));
  table->AppendRowOfCells(1);
  return IntfPtr<IMDPageItem>(static_cast<IMDBodyTable*>(table));
}

}  // namespace kuv::Reports
