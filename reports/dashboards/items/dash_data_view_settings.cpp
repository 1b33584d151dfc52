// The data view's period template and the settings built on it.
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/matrix_template_view.h"
#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_data_item.h"

namespace kuv::Reports {

namespace {

// The same size goes to all five list fields that DefineSettings adds.
constexpr int32_t kListFieldSize = 500;

TSettingEntries CompareEntries() {
  return {{"", ""},
          {"1", "Ontem"},
          {"2", "Semana Passada"},
          {"3", std::string("Mês Passado"_w)},
          {"4", "Trimestre Passado"},
          {"5", "Semestre Passado"},
          {"6", "Ano Passado"}};
}

// The blank choice has the key "-1" here but an empty key in CompareEntries, so code that tests
// for "nothing chosen" has to treat the two settings differently.
TSettingEntries PeriodEntries() {
  return {{"-1", ""},
          {"1", "Hoje"},
          {"2", "Esta Semana"},
          {"3", std::string("Este Mês"_w)},
          {"4", "Este Trimestre"},
          {"5", "Este Semestre"},
          {"6", "Este Ano"}};
}

// Caption and entries come in by value and are moved into the new field, so a list that the caller
// moves in is spent afterwards.
void AddListField(TItemSettings& settings, const char* name, std::string caption, bool multiSelect,
                  TSettingEntries entries) {
  settings.Fields.push_back({name, std::move(caption), 'A', kListFieldSize, true, multiSelect, std::move(entries)});
}

}  // namespace

// Made on the first call and not in the constructor, where the virtual CreateTemplate could not
// yet reach a derived class's override. The item keeps ownership; callers get a reference.
TMDOTemplateView& TMDODashDataView::Template() {
  if (!template_) template_ = CreateTemplate();
  return *template_;
}

// The key is the index in the whole item list, not among the matches: for a dimension, a fact and
// a dimension, mtDim adds "0" and "2". Entries are appended to whatever the list already holds.
void TMDODashDataView::ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type) {
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Item(i)->GetExprType() == type) list.emplace_back(std::to_string(i), items_->Item(i)->GetCaption());
}

void TMDODashDataView::DefineSettings(TItemSettings& settings) {
  TMDODashPanel::DefineSettings(settings);
  TSettingEntries dimensions, measures, dates;
  ListItemsOfType(dimensions, MDModel::mtDim);
  ListItemsOfType(measures, MDModel::mtFact);
  // These keys index the template's Dates, unlike the two lists above, which index the item's own
  // data items.
  const TMDDataItemList& dateItems = *Template().Dates;
  for (int i = 0; i < dateItems.Count(); ++i) dates.emplace_back(std::to_string(i), dateItems.Item(i)->GetCaption());
  AddListField(settings, "DIMENSIONS", std::string("Dimensões"_w), true, std::move(dimensions));
  AddListField(settings, "MEASURES", "Medidas", false, std::move(measures));
  AddListField(settings, "COMPARE", "Comparar com", false, CompareEntries());
  AddListField(settings, "PERIOD", std::string("Período"_w), false, PeriodEntries());
  AddListField(settings, "DATE", std::string("Data do Período"_w), false, std::move(dates));
}

void TMDODashDataView::LoadSettings(TItemSettings& settings) {
  TMDODashPanel::LoadSettings(settings);
  // The names must match those given to AddListField in DefineSettings. The virtual getters supply
  // the values, so a derived item overrides them and not this method.
  settings.Values["DIMENSIONS"] = Variant(GetDimensionsSetting());
  settings.Values["MEASURES"] = Variant(GetMeasuresSetting());
  settings.Values["PERIOD"] = Variant(GetPeriodSetting());
  settings.Values["DATE"] = Variant(GetDateSetting());
  settings.Values["COMPARE"] = Variant(GetCompareSetting());
}

std::string TMDODashDataView::GetDateAttribute() { return ConditionsDateAttribute(Template().Conditions); }

bool TMDODashDataView::BuildContextConditions(MDModel::TMDConditionList& list) {
  // The panel's answer is returned unchanged on both paths; template conditions never make a
  // context complete or incomplete.
  const bool complete = TMDODashPanel::BuildContextConditions(list);
  auto* matrix = dynamic_cast<TMDOMatrixTemplateView*>(&Template());
  // With compares the period lies in the measures, not in the conditions.
  if (matrix && !matrix->Parameters.Compares.empty()) return complete;
  // Added before the rewrite below, so that period conditions from the template are turned into
  // day ranges together with those of the context.
  if (matrix) AddTemplateConditions(list, *matrix);
  RewritePeriodConditions(list, [] { return Date(); });
  return complete;
}

}  // namespace kuv::Reports
