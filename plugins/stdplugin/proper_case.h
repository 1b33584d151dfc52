#pragma once
// Names of places and rules as the warehouse lists show them.
#include <string>
#include <string_view>

namespace kuv {

// Lower case, then capitals at the first and last word and at every inner
// word whose next capitalised word starts more than 3 positions after it:
// "rua da paz" gives "Rua da Paz", "av. brasil" gives "Av. Brasil". One
// character is upper-cased (Windows-1252); of two, the first (a..z only).
std::string ProperCase(std::string_view name);

}  // namespace kuv
