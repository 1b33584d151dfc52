/*
 * Looks up a section by position, testing the range before the unsigned cast.
 */
#include "reports/dashboards/items/popup_context_filter.h"

namespace kuv::Reports {

IntfPtr<IMDContextValues> TMDODashPopupContextFilter::Get(int32_t index) {
  if (index < 0 || index >= Count()) return {};
  return sections_[static_cast<size_t>(index)];
}

}  // namespace kuv::Reports
