/*
 * Carries a matrix template's parameters into the item list before a query, and translates them to
 * and from the editor's texts. The parameters in the view are the shared state: the setting
 * methods read them, Apply overwrites them, and BeforePrepareQuery turns them into visible items,
 * comparison items and period restrictions. Parameters name items by expression while the editor
 * uses list indexes, so both directions rely on the items keeping their order between showing the
 * settings and applying them.
 */
#include "reports/dashboards/items/matrix_template_settings.h"

#include "dimmod/md_processor.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/items/comparison_item.h"
#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_data_item.h"

namespace kuv::Reports {

namespace {

bool IsSparkline(TMDCustomDataItem& item) { return item.ItemClassName() == "sparkline"; }

// A missing name and an empty value both give empty text, so callers can't tell them apart.
std::string SettingText(const std::map<std::string, Variant>& values, const char* name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second.ToString();
}

std::string Unquoted(std::string text) {
  std::erase(text, '\'');
  return text;
}

}  // namespace

// Only the list's expressions are cut to their base; text is compared as given, so a caller
// holding an expression with a filter must cut it first.
TMDCustomDataItem* FindItemByExpression(const std::string& text, const TMDDataItemList& list) {
  const std::string wanted = AnsiUpperCase(text);
  for (int i = 0; i < list.Count(); ++i)
    if (AnsiUpperCase(ExpressionBase(list.Item(i)->GetExpression())) == wanted) return list.Item(i);
  return nullptr;
}

std::vector<std::string> SelectionParts(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  // The added comma flushes a last part that has no closing bracket. "(0,2)" gives "0" and "2";
  // the empty parts at the opening bracket and at the added comma are dropped.
  for (const char c : text + ",") {
    if (c != '(' && c != ')' && c != ',') {
      part += c;
      continue;
    }
    if (!part.empty()) parts.push_back(std::move(part));
    // A moved-from string has an unspecified value, so it is cleared before the next part.
    part.clear();
  }
  return parts;
}

std::string TMDOMatrixTemplateSettings::DateAttribute() const {
  return view_.Parameters.Date.empty() ? ConditionsDateAttribute(view_.Conditions) : view_.Parameters.Date;
}

void TMDOMatrixTemplateSettings::ShowOnly(const TMDOTemplateItems& chosen, MDModel::TMDOType type) {
  // Without chosen entries the items keep the visibility they have; hiding first would leave none
  // of this type shown.
  if (chosen.empty()) return;
  for (int i = 0; i < items_.Count(); ++i)
    if (items_.Item(i)->GetExprType() == type) items_.Item(i)->Visible = false;
  for (const TMDOTemplateItem& entry : chosen)
    if (TMDCustomDataItem* found = FindItemByExpression(entry.Expression, items_)) found->Visible = true;
}

void TMDOMatrixTemplateSettings::BeforePrepareQuery(TDateTime today, const TComparisonAdded& added) {
  const TMDOMatrixTemplateParameters& parameters = view_.Parameters;
  // Visibility must be settled before the compares, which refuse a hidden source.
  ShowOnly(parameters.Dimensions, MDModel::mtDim);
  ShowOnly(parameters.Measures, MDModel::mtFact);
  for (const TMDOTemplateItem& compare : parameters.Compares) {
    TMDCustomDataItem* source = FindItemByExpression(compare.Expression, items_);
    const std::string named = "Template Item \"" + compare.Expression + "\"";
    if (!source) throw Exception(named + " not found");
    if (!source->Visible) throw Exception(named + " isn't visible");
    // Each call appends new comparison items, so calling this twice on the same list adds them
    // twice.
    TMDCustomDataItem& item = *items_.AddNew();
    MakeComparisonItem(compare.Period, *source, item, today, DateAttribute());
    if (added) added(*source, item);
  }
  bool sparkline = false;
  for (int i = 0; i < items_.Count(); ++i) sparkline = sparkline || IsSparkline(*items_.Item(i));
  // A sparkline anywhere in the list, visible or not, turns the period off for the whole item, as
  // does a negative period.
  if (parameters.Period < 0 || sparkline) return;
  view_.ApplyPeriodCondition(parameters.Period);
  if (!parameters.Compares.empty()) ApplyPeriodToMeasures(parameters.Period, today);
}

void TMDOMatrixTemplateSettings::ApplyPeriodToMeasures(int32_t code, TDateTime today) {
  if (code < 1 || code > 6) return;  // no period: the measures stay whole
  double first = 0, last = 0;
  MDModel::PeriodBounds(code, today, first, last);
  for (int i = 0; i < items_.Count(); ++i) {
    TMDCustomDataItem& item = *items_.Item(i);
    // The range is built around the expression the item has now, so a second call would restrict
    // an already restricted measure.
    if (item.Visible && item.GetExprType() == MDModel::mtFact && !IsSparkline(item))
      item.SetExpression(DateRangeCondition(item.GetExpression(), DateAttribute(), first, last));
  }
}

std::string TMDOMatrixTemplateSettings::IndexOf(const std::string& expression) const {
  const TMDCustomDataItem* found = FindItemByExpression(expression, items_);
  return found ? std::to_string(items_.IndexOf(found)) : std::string();
}

std::string TMDOMatrixTemplateSettings::DimensionsSetting() const {
  const TMDOTemplateItems& dimensions = view_.Parameters.Dimensions;
  if (dimensions.empty()) return {};
  std::string text;
  // An entry not found adds no index but can leave its comma: indexes 0, none and 2 give "(0,,2)".
  // SelectionParts drops the empty part, so this still reads back as 0 and 2.
  for (const TMDOTemplateItem& entry : dimensions) text += (text.empty() ? "" : ",") + IndexOf(entry.Expression);
  return "(" + text + ")";
}

std::string TMDOMatrixTemplateSettings::MeasuresSetting() const {
  const TMDOTemplateItems& measures = view_.Parameters.Measures;
  return measures.empty() ? std::string() : IndexOf(measures.back().Expression);
}

std::string TMDOMatrixTemplateSettings::CompareSetting() const {
  const TMDOTemplateItems& compares = view_.Parameters.Compares;
  // ApplyCompare gives its compares one common period, so the first can speak for them.
  return compares.empty() ? std::string() : std::to_string(compares.front().Period);
}

std::string TMDOMatrixTemplateSettings::PeriodSetting() const { return CardPeriodSetting(view_); }

std::string TMDOMatrixTemplateSettings::DateSetting() const {
  if (!view_.HasDates()) return {};
  // With dates but no match the result is "-1", which ApplyDate reads back as no date.
  const TMDCustomDataItem* found = FindItemByExpression(view_.Parameters.Date, *view_.Dates);
  return std::to_string(found ? view_.Dates->IndexOf(found) : -1);
}

void TMDOMatrixTemplateSettings::ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type) const {
  list.clear();
  // Rows and cols only decide which items are offered and in what order; the key is the index in
  // the item list, as ApplyItemSelection expects. An expression in both is listed twice.
  for (const TMDDataItemList* described : {view_.Rows.get(), view_.Cols.get()})
    for (int i = 0; i < described->Count(); ++i) {
      TMDCustomDataItem* found = FindItemByExpression(ExpressionBase(described->Item(i)->GetExpression()), items_);
      if (found && found->GetExprType() == type)
        list.emplace_back(std::to_string(items_.IndexOf(found)), found->GetCaption());
    }
}

bool TMDOMatrixTemplateSettings::FieldVisible(const std::string& name, bool& visible) const {
  const TMDOMatrixTemplateParameters& parameters = view_.Parameters;
  const std::map<std::string, bool> shown = {{"DIMENSIONS", !parameters.Dimensions.empty()},
                                             {"MEASURES", !parameters.Measures.empty()},
                                             {"COMPARE", parameters.ComparesGiven},
                                             {"PERIOD", parameters.Period > 0},
                                             {"DATE", !parameters.Date.empty()}};
  const auto found = shown.find(name);
  // For an unknown name visible is left untouched, so the caller must look at the result first.
  if (found == shown.end()) return false;
  visible = found->second;
  return true;
}

void TMDOMatrixTemplateSettings::Apply(const std::map<std::string, Variant>& values) {
  // Tested before anything is changed, so this refusal leaves the parameters as they were.
  if (!view_.Parameters.Dimensions.empty() && SettingText(values, "DIMENSIONS").empty())
    throw Exception(std::string("É necessário escolher ao mínimo uma Dimensão"_w));
  ApplyItemSelection(SelectionParts(SettingText(values, "DIMENSIONS")), 0);
  // Measures must be applied before the compares, which are built from the new measures. A missing
  // or empty PERIOD keeps the present period, while an empty COMPARE removes the compares.
  ApplyItemSelection(SelectionParts(SettingText(values, "MEASURES")), 1);
  ApplyCompare(SettingText(values, "COMPARE"));
  ApplyDate(SettingText(values, "DATE"));
  if (const std::string period = SettingText(values, "PERIOD"); !period.empty()) ApplyPeriod(period);
}

void TMDOMatrixTemplateSettings::ApplyItemSelection(const std::vector<std::string>& parts, int32_t kind) {
  TMDOTemplateItems& entries = kind == 0 ? view_.Parameters.Dimensions : view_.Parameters.Measures;
  if (entries.empty()) return;
  // Collected apart and moved in at the end, so a bad index raises with the old entries intact.
  // The base expression is stored because FindItemByExpression compares against bases.
  TMDOTemplateItems chosen;
  for (const std::string& part : parts) {
    const int32_t index = StrToInt(Unquoted(part));
    if (index < 0 || index >= items_.Count()) throw Exception("List index out of bounds (" + part + ")");
    chosen.push_back({ExpressionBase(items_.Item(index)->GetExpression()), 0});
  }
  entries = std::move(chosen);
}

void TMDOMatrixTemplateSettings::ApplyCompare(const std::string& text) {
  TMDOMatrixTemplateParameters& parameters = view_.Parameters;
  parameters.Compares.clear();
  if (text.empty()) return;
  const int32_t period = StrToInt(text);
  // With measures A and B, the text "3" gives the compares A with period 3 and B with period 3.
  for (const TMDOTemplateItem& measure : parameters.Measures) parameters.Compares.push_back({measure.Expression, period});
}

void TMDOMatrixTemplateSettings::ApplyPeriod(const std::string& text) { view_.Parameters.Period = StrToInt(text); }

void TMDOMatrixTemplateSettings::ApplyDate(const std::string& text) {
  if (!view_.HasDates()) return;
  const int32_t index = StrToInt(text);
  // Once the date is cleared, DateAttribute falls back to the one found in the conditions.
  if (index < 0) return view_.Parameters.Date.clear();
  if (index >= view_.Dates->Count()) throw Exception("List index out of bounds (" + text + ")");
  view_.Parameters.Date = view_.Dates->Item(index)->GetExpression();
}

std::string CardPeriodSetting(const TMDOMatrixTemplateView& view) {
  return view.Parameters.Period > 0 ? std::to_string(view.Parameters.Period) : std::string();
}

bool CardFieldVisible(const TMDOMatrixTemplateView& view, const std::string& name) {
  // Unlike the matrix, a card offers the period whenever the template has conditions, even if no
  // period is set yet.
  if (name == "PERIOD") return view.Conditions.Count() > 0;
  return name == "CAPTION" || name == "INTERVAL_UPDATE" || name == "LABEL_POSITION";
}

}  // namespace kuv::Reports
