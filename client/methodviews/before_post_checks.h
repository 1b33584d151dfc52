#pragma once
// The checks a method view runs before a row is posted: unique fields
// (definition flag bit 6, not Boolean) against every other row as text,
// not-negative fields (bit 5), required visible record fields (R) that hold
// no rows; then the validation function of every field with a constraint
// ("library.function" or "library.function(name, ...)", validation_module.h).
#include <cstdint>

namespace kuv {

class TkuvCustomMethodView;
class TField;

constexpr uint16_t kDefNotNegative = 0x20;
constexpr uint16_t kDefUnique = 0x40;

// activeRow: the result row the active buffer holds (-1 for a new row).
void CheckBeforePost(TkuvCustomMethodView& view, int32_t activeRow);
void ValidateField(TkuvCustomMethodView& view, TField& field);

}  // namespace kuv
