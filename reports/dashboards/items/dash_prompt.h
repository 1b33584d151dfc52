#pragma once
// TMDODashPrompt: the prompt frame of a dashboard. When customised it hands
// the customisation dialog the text of the conditions its prompts come
// from, so a customised prompt can be told apart by what it asks.
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_frame.h"

namespace kuv::MDModel {
class TMDConditionList;
}

namespace kuv::Reports {

class TMDODashPrompt : public TMDODashFrame {
 public:
  // conditions: not owned, lives as long as the frame.
  explicit TMDODashPrompt(const MDModel::TMDConditionList& conditions) : conditions_(conditions) {}
  // Adds "CUSTOMMODE_TEXT_CONDITIONS=" + the conditions' text in custom mode.
  void GetCustomizationValues(std::vector<std::string>& values) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashPrompt");
    TMDODashFrame::AddClassNames(names);
  }

 private:
  const MDModel::TMDConditionList& conditions_;
};

}  // namespace kuv::Reports
