#pragma once
// TkuvCell: what lies at the crossing of a column member and a row member:
// one value per fact of the cube, and one per name of the base level's field
// names. A view keeps one cell and reuses it.
#include <cstdint>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

struct TkuvCell {
  int32_t Column = -1;
  int32_t Row = -1;
  bool Found = false;
  std::vector<Variant> Values;
  std::vector<Variant> ExtraValues;

  const Variant& Value(int32_t i) const { return Values.at(static_cast<size_t>(i)); }
};

}  // namespace kuv
