#pragma once
// The rest of a stream, as one string.
#include <string>

#include "platform/core/stream.h"

namespace kuv {

// The rest of a stream from its position, read in one piece; raises
// "Stream read error" when it is shorter than its size says.
std::string ReadRestOfStream(TStream& stream);

}  // namespace kuv
