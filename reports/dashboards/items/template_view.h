#pragma once
// TMDOTemplateView: the stored template of a data item, what its period
// settings work on: conditions kept apart from the query, and the date
// attributes the user may restrict a period by.
//
//   conditions   the condition list; written only when not empty
//   dates        data items; written only when not empty
#include <memory>

#include "dimmod/md_condition.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

class TMDOTemplateView {
 public:
  TMDOTemplateView();
  virtual ~TMDOTemplateView() = default;
  TMDOTemplateView(const TMDOTemplateView&) = delete;
  TMDOTemplateView& operator=(const TMDOTemplateView&) = delete;

  virtual void LoadFromXML(TXmlElement element);
  virtual void SaveToXML(TXmlElement element);

  // The first condition whose right member names a period takes period n;
  // without one, and without dates, "data.data.data" between period(n) is
  // appended. Nothing for 0.
  void ApplyPeriodCondition(int32_t period);

  bool HasDates() const { return Dates->Count() > 0; }
  MDModel::TMDConditionList Conditions;
  std::unique_ptr<TMDLayoutList> Dates;
};

}  // namespace kuv::Reports
