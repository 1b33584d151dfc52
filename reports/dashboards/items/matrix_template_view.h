#pragma once
// TMDOMatrixTemplateView: the template of a matrix item: the base template,
// the column and row items (kept hidden: they only describe the choices)
// and the period parameters the user picks from.
//
//   parameters    always
//     dimensions  "item" children (expression when set, period when > 0); only when not empty
//     measures    the same
//     compares    the same; written when it was read or set (ComparesGiven)
//     date        attribute value; only when there is a date
//     period      attribute value; always, 0 when none
//   cols, rows    data items; always
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/items/template_view.h"

namespace kuv::Reports {

struct TMDOTemplateItem {
  std::string Expression;
  int32_t Period = 0;
};
using TMDOTemplateItems = std::vector<TMDOTemplateItem>;

class TMDOMatrixTemplateParameters {
 public:
  // Integers that are not raise the XML layer's error.
  void LoadFromXML(TXmlElement element);
  void SaveToXML(TXmlElement element) const;

  TMDOTemplateItems Dimensions;
  TMDOTemplateItems Measures;
  TMDOTemplateItems Compares;
  std::string Date;
  int32_t Period = 0;
  bool ComparesGiven = false;
};

class TMDOMatrixTemplateView : public TMDOTemplateView {
 public:
  TMDOMatrixTemplateView();
  void LoadFromXML(TXmlElement element) override;
  void SaveToXML(TXmlElement element) override;

  std::unique_ptr<TMDDataItemList> Cols;
  std::unique_ptr<TMDDataItemList> Rows;
  TMDOMatrixTemplateParameters Parameters;
};

// The template's own conditions added to a query's: with dates and a date,
// a condition without members (the compiler leaves it out) and the date
// between the period; with a period, a copy of every template condition.
// All joined by "AND".
void AddTemplateConditions(MDModel::TMDConditionList& list, const TMDOMatrixTemplateView& view);

}  // namespace kuv::Reports
