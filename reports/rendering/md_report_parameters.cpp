/*
 * Carries a report's parameters out to a prompt and back into its data set. Building the prompt
 * prepares the data set, copies its parameter fields and current values into a one-record model,
 * adds the break-choice fields, and stores the model as a string in the prompt info. A run sends
 * that string back, and both apply functions load it in place of the data set's parameter
 * recordset: one then switches table breaks, the other checks text lengths and passes on the
 * filters.
 */
#include "reports/rendering/md_report_parameters.h"

#include <memory>

#include "dimmod/md_universe.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_apply_customizations.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

// Both kinds of slash separate: "dados/vendas.x" gives "vendas.x". A path without one comes back
// whole, and one that ends in a slash gives an empty text.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parameter's value as the model keeps it: unsized texts, blobs and
// nested records as their stored text, everything else from its bytes.
Variant ParameterValue(TkuvRecordset& params, int32_t field) {
  // Settled before the type is looked at, so a null parameter stays an empty value and does not
  // turn into an empty text.
  if (params.IsNull(field)) return Variant();
  const TKUVSymbolDef& def = params.FieldDef(field);
  const char type = def.DataType();
  if ((type == 'A' || type == 'I' || type == 'R') && def.Size() == 0) return Variant(std::string(params.FieldText(field)));
  return params.DataToVariant(params.FieldData(field), field);
}

// The parameter recordset's schema plus the break-choice fields, holding
// the current values.
std::unique_ptr<TkuvRecordset> BuildParameterRecordset(TkuvRecordset& params, TMDPageLayout& page,
                                                       TBreakFieldPosition position) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (params.Schema()) defs->Assign(*params.Schema());
  // These fields go in after the parameters' own, which keeps the indexes of the two recordsets
  // equal; the copy loop below relies on that.
  ForEachPageTable(page, [&](TMDTableLayout& table) { AddBreakChoiceField(*defs, table, position); });
  auto model = std::make_unique<TkuvRecordset>();
  model->SetFieldDefs(std::move(defs));
  model->Append();
  if (params.RecordCount() > 0 && !params.Eof())
    for (int32_t field = 0; field < params.FieldCount(); ++field)
      model->SetValueByIndex(field, ParameterValue(params, field));
  // Posted even when there were no values to copy, so the prompt gets a record to fill in.
  model->PostNew();
  return model;
}

// The model's values replace the parameter recordset, definitions and all.
void LoadParamsModel(TMDPageDataSet& dataSet, const std::string& model) {
  // An empty model means the caller sent no values, and the data set keeps the parameters it has.
  if (model.empty()) return;
  auto params = std::make_unique<TkuvRecordset>();
  TMemoryStream stream(model);
  params->LoadFromStream(stream, true);
  // The values are read from the current record, so the recordset is placed on it before it is
  // handed over.
  params->First();
  dataSet.SetParamsRecordset(std::move(params));
}

// A text longer than its attribute would fail the whole query with the
// database's words (and the SQL it ran): the parameter is named instead. The
// lengths are the queries' own, whatever definitions the caller sent.
void CheckValueLengths(TMDPageDataSet& dataSet) {
  TkuvRecordset* params = dataSet.GetParamsRecordset();
  if (!params || params->RecordCount() == 0) return;
  params->First();
  for (TMDPageSubDataSet* sub : dataSet.SubDataSets) {
    TkuvRecordset* own = sub ? sub->GetParamsRecordset() : nullptr;
    if (!own || !own->Schema()) continue;
    for (int i = 0; i < own->Schema()->Count(); ++i) {
      const TKUVSymbolDef& def = own->Schema()->GetItem(i);
      // Matched by name, because a query's own parameters may sit at other positions than in the
      // shared recordset.
      const int32_t field = params->FieldIndex(def.Name());
      // Only texts with a declared size have a limit; a parameter that is absent or null has
      // nothing to measure.
      if (def.DataType() != 'A' || def.Size() == 0 || field < 0 || params->IsNull(field)) continue;
      // A text that exactly fills its size passes: with size 10, ten bytes are accepted and eleven
      // raise the error.
      if (params->GetValueByIndex(field).ToString().size() > def.Size())
        throw Exception(std::string("O valor do parâmetro \""_w) + def.GetCaption() + "\" tem mais de " +
                        std::to_string(def.Size()) + " caracteres");
    }
  }
}

}  // namespace

void ResetPageDataSet(TMDPageDataSet& dataSet, TMDPageLayout& page) {
  // The old result is closed before its preparation is dropped, and the new page goes in only
  // after both.
  dataSet.Close();
  dataSet.Unprepare();
  dataSet.SetPage(&page);
}

void ForEachPageTable(TMDPageLayout& page, const std::function<void(TMDTableLayout&)>& action) {
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDPageItem> item = page.GetItem(i);
    if (item && item->GetItemKind() == ikTable)
      if (auto* table = dynamic_cast<TMDTableLayout*>(item->GetObject())) action(*table);
  }
}

void BuildReportPromptInfo(TMDPagesLayout& document, TMDPageDataSet& dataSet, TMDPromptInfo& info, bool customize,
                           TBreakFieldPosition position) {
  // Only the file's name goes out, without its folder. A document with no universe leaves the
  // field as the caller had it.
  if (MDModel::TMDUniverse* universe = document.GetUniverse()) info.Universe = FileNamePart(universe->FileName);
  TMDPageLayout& page = document.MasterPage();
  ResetPageDataSet(dataSet, page);
  // Comes before the parameters and filters are read, since the reset has dropped the earlier
  // preparation.
  dataSet.Prepare();
  // Stands in when the data set has no parameters, so the model can still offer the break-choice
  // fields.
  TkuvRecordset empty;
  TkuvRecordset* params = dataSet.GetParamsRecordset();
  std::unique_ptr<TkuvRecordset> model = BuildParameterRecordset(params ? *params : empty, page, position);
  // Done before the model is saved, because the string written next is what carries the captions,
  // order and flags to the prompt.
  if (customize)
    ApplyCustomizations(*model->Schema(), model->Schema()->GetName(), IntfPtr<IRegistry>(document.PromptRegistry()));
  info.ParamsModel = model->SaveToString();
  model.reset();
  // Filters and data areas are emptied first, so an info used for a second build does not list
  // them twice.
  info.Filters.Clear();
  dataSet.CollectFilterObjects(info.Filters);
  info.DataAreas.Clear();
  ForEachPageTable(page, [&](TMDTableLayout& table) {
    // Added before the lists are looked at, so a table without items still has its area and areas
    // match the page's tables one to one.
    TMDDataAreaInfo& area = info.DataAreas.AddItem();
    for (int32_t code : {acCols, acDataCols, acData}) {
      TMDTableLayoutListEx& items = table.GetAreaList(code);
      for (int32_t i = 0; i < items.Count(); ++i) {
        TMDDataAreaField& field = area.AddField();
        field.Expression = items.Item(i)->GetExpression();
        field.Caption = items.Item(i)->GetCaption();
        field.Selected = 1;
      }
    }
  });
}

void ApplyReportBreakChoices(TMDPageLayout& page, TMDPageDataSet& dataSet, const TMDPromptInfo& info) {
  LoadParamsModel(dataSet, info.ParamsModel);
  // Fetched after the load, which may have replaced the recordset; a pointer taken earlier could
  // refer to the old one.
  TkuvRecordset* params = dataSet.GetParamsRecordset();
  if (!params || params->RecordCount() == 0) return;
  ForEachPageTable(page, [&](TMDTableLayout& table) {
    // Table Vendas looks for Vendas_breaks. A table without such a field keeps its breaks as they
    // are.
    const int32_t field = params->FieldIndex(table.GetName() + kBreaksSuffix);
    if (field >= 0) ApplyBreakChoices(table, params->GetValueByIndex(field).ToString());
  });
}

void ApplyReportParameters(TMDPageDataSet& dataSet, const TMDPromptInfo& info,
                           const MDModel::TMDSimpleFilterList& filters) {
  LoadParamsModel(dataSet, info.ParamsModel);
  // Runs on the newly loaded values and before the filters are applied, so an overlong text stops
  // the run here.
  CheckValueLengths(dataSet);
  dataSet.ApplyFilters(filters.Count() > 0 ? filters : info.Filters);
}

}  // namespace kuv::Reports
