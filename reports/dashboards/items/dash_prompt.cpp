/*
 * Extends the frame's customisation values, after the base has added its own, with the conditions'
 * text in custom mode.
 */
#include "reports/dashboards/items/dash_prompt.h"

#include "dimmod/md_condition_text.h"

namespace kuv::Reports {

void TMDODashPrompt::GetCustomizationValues(std::vector<std::string>& values) {
  TMDODashFrame::GetCustomizationValues(values);
  if (CustomMode) values.push_back("CUSTOMMODE_TEXT_CONDITIONS=" + MDModel::ConditionListText(conditions_));
}

}  // namespace kuv::Reports
