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
//
// "reportmodel.paths", input GUID: the master page planned; the same rows
// as "reportmodel.load" (PATH, TYPE, NAME, EXPRESSION) with DATASET, the
// sub-dataset that serves the area or item, and FIELD, an item's column there.
//
// "reportmodel.pagedata", inputs GUID, DATASET, optional FILTERS (the
// simple filters' stream form) and the page's parameters by name (prompt
// values): the master page's dataset opened synchronously; the rows of the
// sub-dataset named DATASET, or of its total when DATASET ends in "_TOT_"
// and the total's index. A page that fails raises its error.
//
// "reportmodel.expr", input EXPR: VALUE, the expression evaluated with the
// reports library's functions ("cbarrainterno", "FormatCardNumber").
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_prompt.h"
#include "platform/core/exception.h"
#include "platform/controls/form.h"
#include "reports/barcode/report_functions.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "reports/items/report_items_start.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/model/model_start.h"
#include "reports/query/md_page_dataset.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"
#include "server/common/expr/constraint_parser.h"

namespace kuv {
namespace {

using Reports::IMDDataArea;
using Reports::IMDDataAreaList;
using Reports::IMDDataItemList;

// What the rows describe: the item's check against the universe (load),
// or where its data comes from (paths).
enum class TRowKind { Check, Path };

void AreaRow(IkuvOutput& out, const std::string& path, IMDDataArea& area, TRowKind kind) {
  out.NewRow();
  out.SetValue("PATH", path);
  out.SetValue("TYPE", area.GetTypeName());
  out.SetValue("NAME", area.GetName());
  if (kind == TRowKind::Path) out.SetValue("DATASET", area.GetDataSetPath());
}

void ItemRows(IkuvOutput& out, const std::string& path, IMDDataItemList& list, TRowKind kind) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    IntfPtr<Reports::IMDDataItem> item = list.GetItem(i);
    out.NewRow();
    out.SetValue("PATH", list.GetName().empty() ? path : path + "/" + list.GetName());
    out.SetValue("TYPE", "item");
    out.SetValue("NAME", item->GetCaption());
    out.SetValue("EXPRESSION", item->GetExpression());
    if (kind == TRowKind::Path) {
      auto* dataItem = dynamic_cast<Reports::TMDCustomDataItem*>(item.get());
      out.SetValue("DATASET", dataItem ? dataItem->DataSetPath : std::string());
      out.SetValue("FIELD", item->GetResultFieldName());
      continue;
    }
    const MDModel::TExprInfo info = item->GetExprInfo();
    out.SetValue("KIND", static_cast<int32_t>(info.Kind));
    out.SetValue("DATATYPE", info.DataType);
    out.SetValue("ERROR", info.ErrorText);
  }
}

// The area's items, then the areas it holds (a page's headers and items),
// each with its own contents.
void AreaContents(IkuvOutput& out, const std::string& path, IMDDataArea& area, TRowKind kind) {
  for (int32_t l = 0; l < area.GetDataItemListCount(); ++l)
    if (IntfPtr<IMDDataItemList> list = area.GetDataItemList(l)) ItemRows(out, path, *list, kind);
  IntfPtr<IMDDataAreaList> areas = Supports<IMDDataAreaList>(&area);
  for (int32_t a = 0; areas && a < areas->GetAreaCount(); ++a) {
    IntfPtr<IMDDataArea> inner = areas->GetArea(a);
    if (!inner) continue;
    const std::string innerPath = path + "/" + inner->GetName();
    AreaRow(out, innerPath, *inner, kind);
    AreaContents(out, innerPath, *inner, kind);
  }
}

// A catalogue entry loaded into a document over the server-bound universe,
// on the hidden form the document lies on.
struct TLoadedReport {
  explicit TLoadedReport(const std::string& guid)
      : catalog(new Reports::TkuvMDOCatalog),
        document(form.Own(std::make_unique<Reports::TMDPagesLayout>())) {
    std::unique_ptr<TStream> definition = catalog->ReadDefinition(guid);
    document->SetParent(&form);
    catalog->FindItem(guid, document->CatalogItem);
    document->SetUniverse(&universe);
    document->LoadFromStream(*definition);
  }
  Reports::TMDMasterPageLayout& Page() const { return document->MasterPage(); }

  IntfPtr<Reports::TkuvMDOCatalog> catalog;
  MDModel::TkuvMDUniverse universe;
  TForm form;
  Reports::TMDPagesLayout* document;
};

void Load(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TLoadedReport report(in->Text("GUID"));
  AreaRow(*out, "page", report.Page(), TRowKind::Check);
  out->SetValue("PAGE", Reports::SaveToXMLText(report.Page(), "page"));
  out->SetValue("CATALOG_NAME", report.document->CatalogItem.Name);
  AreaContents(*out, "page", report.Page(), TRowKind::Check);
}

void Paths(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TLoadedReport report(in->Text("GUID"));
  Reports::TMDPageDataSet dataSet;
  dataSet.SetPage(&report.Page());
  dataSet.Prepare();
  AreaRow(*out, "page", report.Page(), TRowKind::Path);
  AreaContents(*out, "page", report.Page(), TRowKind::Path);
}

// The page's parameters that the call names take its values.
void SetPageParams(IkuvInput& in, Reports::TMDPageDataSet& dataSet) {
  TkuvRecordset& params = *dataSet.GetParamsRecordset();
  for (int32_t i = 0; i < params.FieldCount(); ++i) {
    const std::string name = params.FieldDef(i).Name();
    if (in.ParamIndex(name) >= 0) dataSet.SetParam(name, in.Value(name));
  }
}

// The rows a DATASET names: a sub-dataset's, or "<name>_TOT_<n>" a total's.
TkuvRecordset& NamedRows(Reports::TMDPageDataSet& dataSet, const std::string& name) {
  const size_t at = name.rfind("_TOT_");
  Reports::TMDPageSubDataSet* sub = dataSet.FindSubDataSet(at == std::string::npos ? name : name.substr(0, at));
  if (!sub) throw Exception("Unknown page dataset " + name);
  if (at == std::string::npos) return *sub->GetResultRecordset();
  const int32_t index = std::stoi(name.substr(at + 5));
  if (index < 0 || index >= sub->GetTotalCount()) throw Exception("Unknown page dataset " + name);
  return *sub->GetTotal(index)->GetResultRecordset();
}

void PageData(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TLoadedReport report(in->Text("GUID"));
  Reports::TMDPageDataSet dataSet;
  dataSet.SetPage(&report.Page());
  dataSet.Prepare();
  SetPageParams(*in, dataSet);
  if (const std::string filters = in->Text("FILTERS"); !filters.empty()) {
    MDModel::TMDSimpleFilterList list;
    TMemoryStream stream(filters);
    list.LoadFromStream(stream);
    dataSet.ApplyFilters(list);
  }
  dataSet.Open();
  if (dataSet.GetHasError()) throw Exception(dataSet.ErrorText);
  auto rows = TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>());
  rows->CopyFrom(NamedRows(dataSet, in->Text("DATASET")), false, true);
  IntfPtr<TkuvRecordsetData> data(new TkuvRecordsetData(std::move(rows)));
  out->SetResult(data.get());
}

void Expression(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TExprParser parser;
  parser.SetExpression(in->Text("EXPR"));
  out->SetValue("VALUE", parser.Evaluate());
}

TLibShutdownProc gPreviousShutdown = nullptr;

void Shutdown() {
  Reports::StopReportItems();
  Reports::StopDocumentModel();
  if (gPreviousShutdown) gPreviousShutdown();
}

const bool kRegistered = [] {
  StartReportFunctions();
  Reports::StartDocumentModel();
  Reports::StartReportItems();
  KuvRegisterMethod("reportmodel.load", Load);
  KuvRegisterMethod("reportmodel.paths", Paths);
  KuvRegisterMethod("reportmodel.pagedata", PageData);
  KuvRegisterMethod("reportmodel.expr", Expression);
  gPreviousShutdown = SetLibShutdownProc(Shutdown);
  return true;
}();

}  // namespace
}  // namespace kuv
