// The document renderer's parameters: the parameters model it offers (the
// page's prompts plus one break-choice field per table with breaks), the
// filters and data areas, and the values a run takes back.
#include "dimmod/md_universe.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_apply_customizations.h"
#include "reports/rendering/md_break_choices.h"
#include "reports/rendering/md_doc_renderer.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

// The page's table items, in item order.
template <class F>
void ForEachTable(TMDPageLayout& page, F&& action) {
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDPageItem> item = page.GetItem(i);
    if (item && item->GetItemKind() == ikTable)
      if (auto* table = dynamic_cast<TMDTableLayout*>(item->GetObject())) action(*table);
  }
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parameter's value as the model keeps it: unsized texts, blobs and
// nested records as their stored text, everything else from its bytes.
Variant ParameterValue(TkuvRecordset& params, int32_t field) {
  if (params.IsNull(field)) return Variant();
  const TKUVSymbolDef& def = params.FieldDef(field);
  const char type = def.DataType();
  if ((type == 'A' || type == 'I' || type == 'R') && def.Size() == 0) return Variant(std::string(params.FieldText(field)));
  return params.DataToVariant(params.FieldData(field), field);
}

// The parameter recordset's schema plus the break-choice fields, holding
// the current values.
std::unique_ptr<TkuvRecordset> BuildParameterRecordset(TkuvRecordset& params, TMDPageLayout& page) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (params.Schema()) defs->Assign(*params.Schema());
  ForEachTable(page, [&](TMDTableLayout& table) { AddBreakChoiceField(*defs, table, TBreakFieldPosition::FieldsBefore); });
  auto model = std::make_unique<TkuvRecordset>();
  model->SetFieldDefs(std::move(defs));
  model->Append();
  if (params.RecordCount() > 0 && !params.Eof())
    for (int32_t field = 0; field < params.FieldCount(); ++field)
      model->SetValueByIndex(field, ParameterValue(params, field));
  model->PostNew();
  return model;
}

// The model's values replace the parameter recordset, definitions and all.
void LoadParamsModel(TMDPageDataSet& dataSet, const std::string& model) {
  if (model.empty()) return;
  auto params = std::make_unique<TkuvRecordset>();
  TMemoryStream stream(model);
  params->LoadFromStream(stream, true);
  params->First();
  dataSet.SetParamsRecordset(std::move(params));
}

}  // namespace

void TMDDocRenderer::ResetPageDataSet() {
  TMDPageDataSet& dataSet = PageDataSet();
  dataSet.Close();
  dataSet.Unprepare();
  dataSet.SetPage(&MasterPage());
}

void TMDDocRenderer::GetParameterModel(TStream& stream, bool customize) { BuildParameterModel(&stream, customize); }

void TMDDocRenderer::BuildParameterModel(TStream* stream, bool customize) {
  TMDPromptInfo& info = PromptInfo();
  if (MDModel::TMDUniverse* universe = GetDocument()->GetUniverse()) info.Universe = FileNamePart(universe->FileName);
  ResetPageDataSet();
  PageDataSet().Prepare();
  TkuvRecordset empty;
  TkuvRecordset* params = PageDataSet().GetParamsRecordset();
  std::unique_ptr<TkuvRecordset> model = BuildParameterRecordset(params ? *params : empty, MasterPage());
  if (customize)
    ApplyCustomizations(*model->Schema(), model->Schema()->GetName(), IntfPtr<IRegistry>(GetDocument()->PromptRegistry()));
  info.ParamsModel = model->SaveToString();
  model.reset();
  info.Filters.Clear();
  PageDataSet().CollectFilterObjects(info.Filters);
  info.DataAreas.Clear();
  ForEachTable(MasterPage(), [&](TMDTableLayout& table) {
    TMDDataAreaInfo& area = info.DataAreas.AddItem();
    for (int32_t code : {2, 5, 4}) {
      TMDTableLayoutListEx& items = table.GetAreaList(code);
      for (int32_t i = 0; i < items.Count(); ++i) {
        TMDDataAreaField& field = area.AddField();
        field.Expression = items.Item(i)->GetExpression();
        field.Caption = items.Item(i)->GetCaption();
        field.Selected = 1;
      }
    }
  });
  if (stream) info.SaveToStream(*stream);
}

void TMDDocRenderer::ApplyBreakChoices() {
  LoadParamsModel(PageDataSet(), PromptInfo().ParamsModel);
  TkuvRecordset* params = PageDataSet().GetParamsRecordset();
  if (!params || params->RecordCount() == 0) return;
  ForEachTable(MasterPage(), [&](TMDTableLayout& table) {
    const int32_t field = params->FieldIndex(table.GetName() + kBreaksSuffix);
    if (field >= 0) Reports::ApplyBreakChoices(table, params->GetValueByIndex(field).ToString());
  });
}

void TMDDocRenderer::ApplyParameters() {
  LoadParamsModel(PageDataSet(), PromptInfo().ParamsModel);
  PageDataSet().ApplyFilters(Filters().Count() > 0 ? Filters() : PromptInfo().Filters);
}

}  // namespace kuv::Reports
