#pragma once
// The factory of table items ("base.table", group "mda.report", kind 1).
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {

class TMDTableFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return "mda.report"; }
  uint8_t GetKind() const override { return ikTable; }
  std::string GetElementName() const override { return "base.table"; }
  std::string GetCaption() const override { return "Tabela"; }
  // A table owned by the page control and parented to it.
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

}  // namespace kuv::Reports
