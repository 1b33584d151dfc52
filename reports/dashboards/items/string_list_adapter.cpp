/*
 * Holds the bounds check that GetName and GetValue share through At.
 */
#include "reports/dashboards/items/string_list_adapter.h"

#include "platform/core/exception.h"

namespace kuv::Reports {

const std::pair<std::string, std::string>& TMDStringListAdapter::At(int32_t index) const {
  // Rejects negative indexes as well, so the cast below cannot wrap.
  if (index < 0 || index >= static_cast<int32_t>(pairs_.size()))
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return pairs_[static_cast<size_t>(index)];
}

}  // namespace kuv::Reports
