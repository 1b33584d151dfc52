#pragma once
// A number as a user types it into an editor: in the separators the window
// shows numbers in (thousands in groups of three), else, for a text those
// cannot read, with a point before the decimals as numbers are written
// inside calls ("18.9" under pt_BR is 18.9, "1.234" is 1234).
#include <optional>
#include <string_view>

#include "platform/values/display_locale.h"

namespace kuv {

std::optional<double> ReadTypedNumber(std::string_view text, TNumberSeparators separators = DisplaySeparators());

}  // namespace kuv
