#pragma once
// The kind name of a shown field: which control the layout places for it.
#include <string>

#include "client/methodframe/field_info.h"

namespace kuv {

// The first matching rule of the kind table; a record field of kind 3 is a
// grid only on a screen wider than 639 pixels.
std::string FieldKindName(const TFieldInfo& info, int screenWidth);

}  // namespace kuv
