#include "client/methodviews/fill_method.h"

#include "client/methodviews/field_defaults.h"
#include "client/methodviews/fill_dup_check.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {

// The value's text as the link comparison sees it: null and empty alike.
std::string LinkText(const Variant& value) { return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString(); }

// The fill's field of each target field, nullptr where the fill has none.
std::vector<TField*> SourceFields(TkuvCustomMethodView& fill, TkuvRecordset& target) {
  std::vector<TField*> sources;
  for (int32_t i = 0; i < target.FieldCount(); ++i) sources.push_back(fill.FindField(target.FieldDef(i).Name()));
  return sources;
}

// One check per target field flagged no-duplicates that the fill also has.
std::vector<std::unique_ptr<TFillDupCheck>> DupChecks(const std::vector<TField*>& sources, TkuvRecordset& target) {
  std::vector<std::unique_ptr<TFillDupCheck>> checks;
  for (int32_t i = 0; i < target.FieldCount(); ++i)
    if ((target.FieldDef(i).Flags & kDefExclusive) && sources[static_cast<size_t>(i)])
      checks.push_back(std::make_unique<TFillDupCheck>(i, target));
  return checks;
}

// The fill's current row by target field: each value read once, for the
// checks and for the append.
void ReadRow(const std::vector<TField*>& sources, std::vector<Variant>& values) {
  values.resize(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) values[i] = sources[i] ? sources[i]->AsVariant() : Variant();
}

bool AllAccept(const std::vector<std::unique_ptr<TFillDupCheck>>& checks, const std::vector<Variant>& values) {
  for (const auto& check : checks)
    if (!check->Accepts(values[static_cast<size_t>(check->TargetIndex())])) return false;
  return true;
}

// The row's values, appended straight to the target's recordset.
void AppendRecord(const std::vector<TField*>& sources, const std::vector<Variant>& values, TkuvRecordset& target) {
  target.Append();
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i]) target.SetFieldFromVariant(static_cast<int32_t>(i), values[i]);
  target.PostNew();
}

// The fill's current row through the target's own append and post; a row
// that cannot be posted is dropped.
bool AppendRow(TkuvCustomMethodView& fill, TDataSet& target) {
  target.Append();
  try {
    for (int32_t i = 0; i < fill.FieldCount(); ++i) {
      TField& source = fill.Fields(i);
      TField* field = target.FindField(source.FieldName());
      if (field && field->FieldKind() == TFieldKind::fkData) field->SetAsVariant(source.AsVariant());
    }
    target.Post();
    return true;
  } catch (const std::exception&) {
    target.Cancel();
    return false;
  }
}

}  // namespace

TFillMethod::TFillMethod() : view_(std::make_unique<TkuvMethodView>()) {}

TFillMethod::TFillMethod(std::unique_ptr<TkuvCustomMethodView> view) : view_(std::move(view)) {}

TFillMethod::~TFillMethod() = default;

int32_t TFillMethod::Fill(TDataSet& target) {
  target.DisableControls();
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&target);
  auto* recordView = dynamic_cast<TkuvRecordView*>(&target);
  int32_t added = 0;
  bool rowsBefore = false;
  const bool replace = NoVisibleParams && recordView;
  try {
    if (replace) recordView->ClearRows();
    TkuvRecordset* rs = view ? view->GetResultRecordset() : nullptr;
    const std::vector<TField*> sources = rs ? SourceFields(*view_, *rs) : std::vector<TField*>{};
    std::vector<std::unique_ptr<TFillDupCheck>> checks;
    if (rs && rs->RecordCount() > 0) {
      rowsBefore = true;
      checks = DupChecks(sources, *rs);
    }
    if (view) view->Cancel();  // a pending row would be written with the records appended below
    std::vector<Variant> values;
    for (view_->First(); !view_->Eof(); view_->Next()) {
      if (!rs) {
        added += AppendRow(*view_, target) ? 1 : 0;
        continue;
      }
      ReadRow(sources, values);
      if (AllAccept(checks, values)) {
        AppendRecord(sources, values, *rs);
        ++added;
      }
    }
    // Emptied rows show as gone too, and go back into the master record.
    if (rs && (view_->RecordCount() > 0 || replace)) view->ResyncRows();
    if (recordView && (added > 0 || replace)) recordView->MarkDirty(true);
    target.Cancel();
    target.First();
  } catch (...) {
    target.EnableControls();
    throw;
  }
  target.EnableControls();
  if (rowsBefore) target.Append();
  return added;
}

bool TFillMethod::CopyLinkParams(TkuvCustomMethodView& view, std::initializer_list<TDataSet*> dataSets) {
  TkuvRecordset* params = view.GetParamsRecordset();
  if (!params) return false;
  if (!view.Active()) {
    params->Reset();
    ApplyParamDefaults(view);
    PostParams(view);
  }
  bool changed = false;
  for (int32_t i = 0; i < view.ParamCount(); ++i) {
    const TKUVSymbolDef& def = view.ParamSymbolDef(i);
    if (!(def.Flags & kSymbolKey)) continue;
    // The last data set having the field gives the value; the answer
    // compares it with what the parameter held before.
    TField* winner = nullptr;
    for (TDataSet* dataSet : dataSets)
      if (TField* field = dataSet && dataSet->Active() ? dataSet->FindField(def.Name()) : nullptr) winner = field;
    if (!winner) continue;
    const Variant value = winner->AsVariant();
    if (LinkText(view.GetParamValue(i)) != LinkText(value)) changed = true;
    view.SetParamValue(i, value);
  }
  return changed;
}

void TFillMethod::PostParams(TkuvCustomMethodView& view) {
  TkuvRecordset* params = view.GetParamsRecordset();
  if (params && (params->Appending() || params->Current() >= 0)) params->Update();
}

bool TFillMethod::HasNoVisibleParams(TkuvCustomMethodView& view) {
  for (int32_t i = 0; i < view.ParamCount(); ++i)
    if (view.ParamSymbolDef(i).Flags & kSymbolVisible) return false;
  return true;
}

}  // namespace kuv
