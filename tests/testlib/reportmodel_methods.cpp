// The report document model end to end: a catalogue entry read through the
// host's catalogue transactions and loaded into a document over the
// server-bound universe. The library runs the reports' start routines at
// load and their end routines at unload.
//
// "reportmodel.load", input GUID; one row per data area (TYPE its type
// name, PATH the names of the areas down to it from "page", the master
// page) and per data item (TYPE "item", PATH its area's and the list's name
// when the list has one, NAME its caption): PATH, TYPE, NAME, EXPRESSION, and the item's
// check against the universe: KIND, DATATYPE, ERROR. The first row, the
// master page's, also carries PAGE, the master page saved again, and
// CATALOG_NAME, the name of the document's catalogue entry.
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "platform/controls/form.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "reports/items/report_items_start.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/model/model_start.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"

namespace kuv {
namespace {

using Reports::IMDDataArea;
using Reports::IMDDataAreaList;
using Reports::IMDDataItemList;

void AreaRow(IkuvOutput& out, const std::string& path, IMDDataArea& area) {
  out.NewRow();
  out.SetValue("PATH", path);
  out.SetValue("TYPE", area.GetTypeName());
  out.SetValue("NAME", area.GetName());
}

void ItemRows(IkuvOutput& out, const std::string& path, IMDDataItemList& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    IntfPtr<Reports::IMDDataItem> item = list.GetItem(i);
    const MDModel::TExprInfo info = item->GetExprInfo();
    out.NewRow();
    out.SetValue("PATH", list.GetName().empty() ? path : path + "/" + list.GetName());
    out.SetValue("TYPE", "item");
    out.SetValue("NAME", item->GetCaption());
    out.SetValue("EXPRESSION", item->GetExpression());
    out.SetValue("KIND", static_cast<int32_t>(info.Kind));
    out.SetValue("DATATYPE", info.DataType);
    out.SetValue("ERROR", info.ErrorText);
  }
}

// The area's items, then the areas it holds (a page's headers and items),
// each with its own contents.
void AreaContents(IkuvOutput& out, const std::string& path, IMDDataArea& area) {
  for (int32_t l = 0; l < area.GetDataItemListCount(); ++l)
    if (IntfPtr<IMDDataItemList> list = area.GetDataItemList(l)) ItemRows(out, path, *list);
  IntfPtr<IMDDataAreaList> areas = Supports<IMDDataAreaList>(&area);
  for (int32_t a = 0; areas && a < areas->GetAreaCount(); ++a) {
    IntfPtr<IMDDataArea> inner = areas->GetArea(a);
    if (!inner) continue;
    const std::string innerPath = path + "/" + inner->GetName();
    AreaRow(out, innerPath, *inner);
    AreaContents(out, innerPath, *inner);
  }
}

void Load(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  IntfPtr<Reports::TkuvMDOCatalog> catalog(new Reports::TkuvMDOCatalog);
  std::unique_ptr<TStream> definition = catalog->ReadDefinition(in->Text("GUID"));
  MDModel::TkuvMDUniverse universe;
  TForm form;  // the hidden form the document lies on
  Reports::TMDPagesLayout* document = form.Own(std::make_unique<Reports::TMDPagesLayout>());
  document->SetParent(&form);
  catalog->FindItem(in->Text("GUID"), document->CatalogItem);
  document->SetUniverse(&universe);
  document->LoadFromStream(*definition);
  Reports::TMDMasterPageLayout& page = document->MasterPage();
  AreaRow(*out, "page", page);
  out->SetValue("PAGE", Reports::SaveToXMLText(page, "page"));
  out->SetValue("CATALOG_NAME", document->CatalogItem.Name);
  AreaContents(*out, "page", page);
}

TLibShutdownProc gPreviousShutdown = nullptr;

void Shutdown() {
  Reports::StopReportItems();
  Reports::StopDocumentModel();
  if (gPreviousShutdown) gPreviousShutdown();
}

const bool kRegistered = [] {
  Reports::StartDocumentModel();
  Reports::StartReportItems();
  KuvRegisterMethod("reportmodel.load", Load);
  gPreviousShutdown = SetLibShutdownProc(Shutdown);
  return true;
}();

}  // namespace
}  // namespace kuv
