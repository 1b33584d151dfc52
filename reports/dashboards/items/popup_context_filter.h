#pragma once
// TMDODashPopupContextFilter: a fixed list of sections gathered from an
// item's ancestors, handed to a drill-down; always active.
#include <vector>

#include "reports/dashboards/items/dash_interfaces.h"

namespace kuv::Reports {

class TMDODashPopupContextFilter final : public TInterfacedObject, public IMDContextFilter {
 public:
  KUV_INTERFACED(TMDODashPopupContextFilter, IMDContextFilter)

  void Add(IMDContextValues* section) { sections_.emplace_back(section); }
  int32_t Count() override { return static_cast<int32_t>(sections_.size()); }
  // nullptr outside the list.
  IntfPtr<IMDContextValues> Get(int32_t index) override;
  bool IsActive() override { return true; }

 private:
  std::vector<IntfPtr<IMDContextValues>> sections_;
};

}  // namespace kuv::Reports
