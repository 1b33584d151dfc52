#pragma once
// The period settings of a matrix item over its matrix template: which
// dimensions and measures are shown, comparison measures, the period and
// its date. The template names items by expression; the settings editor
// names them by their index in the item's list.
//
//   DIMENSIONS  "(" + indexes of the template's dimensions + ")"
//   MEASURES    index of the last template measure
//   COMPARE     period code of the first compare
//   PERIOD      the template's period when above 0
//   DATE        index in the template's dates of its date (-1 when none there)
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dimmod/md_object.h"
#include "platform/values/date_time.h"
#include "platform/values/variant.h"
#include "reports/dashboards/items/item_settings.h"
#include "reports/dashboards/items/matrix_template_view.h"

namespace kuv::Reports {

class TMDCustomDataItem;

// The first item whose expression before its filter part equals text,
// ignoring case; nullptr when none.
TMDCustomDataItem* FindItemByExpression(const std::string& text, const TMDDataItemList& list);

class TMDOMatrixTemplateSettings {
 public:
  // A comparison item was appended to the list after its source.
  using TComparisonAdded = std::function<void(TMDCustomDataItem& source, TMDCustomDataItem& added)>;

  // Neither is owned; both outlive the settings.
  TMDOMatrixTemplateSettings(TMDDataItemList& items, TMDOMatrixTemplateView& view) : items_(items), view_(view) {}

  // The template's date, else the last condition's attribute named like a date.
  std::string DateAttribute() const;
  // Before the query is prepared: the template's dimensions and measures
  // are the ones shown; each compare appends its comparison item (a
  // template item missing or hidden raises); the period restricts the
  // conditions and, with compares, the measures.
  void BeforePrepareQuery(TDateTime today, const TComparisonAdded& added);
  // Every shown measure that is not a sparkline restricted to the period of
  // code around today; nothing for a code outside 1-6.
  void ApplyPeriodToMeasures(int32_t code, TDateTime today);

  std::string DimensionsSetting() const;
  std::string MeasuresSetting() const;
  std::string CompareSetting() const;
  std::string PeriodSetting() const;
  std::string DateSetting() const;
  // The items of the template's rows, then of its cols, found in the list
  // and of that type: their index and caption.
  void ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type) const;
  // Whether the editor shows the field; false for a field not of these five.
  bool FieldVisible(const std::string& name, bool& visible) const;
  // The editor's values; "DIMENSIONS" must not be empty when the template
  // has dimensions. Then the item rebuilds its lists from the template.
  void Apply(const std::map<std::string, Variant>& values);

  // The parts are indexes in the list (quotes removed); only a kind the
  // template already has entries of (0 dimensions, 1 measures) changes.
  void ApplyItemSelection(const std::vector<std::string>& parts, int32_t kind);
  // One compare per template measure with the text's period; none for ''.
  void ApplyCompare(const std::string& text);
  void ApplyPeriod(const std::string& text);
  // With dates: the date of that index in the dates, none below 0.
  void ApplyDate(const std::string& text);

 private:
  // "N" of the item found for expression; '' when none.
  std::string IndexOf(const std::string& expression) const;
  void ShowOnly(const TMDOTemplateItems& chosen, MDModel::TMDOType type);

  TMDDataItemList& items_;
  TMDOMatrixTemplateView& view_;
};

// The card item's only period setting: the template's period.
std::string CardPeriodSetting(const TMDOMatrixTemplateView& view);
// The fields a card's editor shows: caption, interval, label position and,
// with template conditions, the period.
bool CardFieldVisible(const TMDOMatrixTemplateView& view, const std::string& name);

// The text split at "(", ")" and ","; empty parts dropped.
std::vector<std::string> SelectionParts(const std::string& text);

}  // namespace kuv::Reports
