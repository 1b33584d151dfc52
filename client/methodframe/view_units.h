#pragma once
// The start-up of the transaction views and method frames, when the
// reports library loads: each unit sets up its process-wide objects before
// any view or frame is made, in this order: the method-view list and lock,
// the lookup resolver, the method filter, the frames' script declarations,
// the method-frame unit (check-box measures, the "pos" function module,
// the filter-keys message, the list of extension modules), and last the
// configuration stamp. Each unit counts its starts: only the first start
// sets it up and only the matching last stop lets go, in reverse order.
#include <string>
#include <vector>

namespace kuv {

// The names of the units that this call set up, in order.
std::vector<std::string> StartTransactionViewUnits();
// The names of the units that this call let go, in order.
std::vector<std::string> StopTransactionViewUnits();

}  // namespace kuv
