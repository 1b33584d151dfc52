/*
 * Gives indexed access to the gathered filters behind one shared range check, and matches
 * expression names exactly, case included.
 */
#include "reports/dashboards/items/context_filter_list.h"

#include <algorithm>

#include "platform/core/exception.h"

namespace kuv::Reports {

size_t TMDContextFilterList::Checked(int32_t index) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. Put can replace but
  // not append, since an index equal to Count() raises too.
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<size_t>(index);
}

IntfPtr<IMDContextFilter> TMDContextFilterList::Get(int32_t index) const { return filters_[Checked(index)]; }

void TMDContextFilterList::Put(int32_t index, IMDContextFilter* filter) { filters_[Checked(index)] = filter; }

bool TMDContextFilterList::ContainsExpression(const std::string& name) const {
  return std::find(expressions_.begin(), expressions_.end(), name) != expressions_.end();
}

}  // namespace kuv::Reports
