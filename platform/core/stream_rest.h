#pragma once
// The rest of a stream, as one string.
#include <string>

#include "platform/core/stream.h"

namespace kuv {

// The rest of a stream from its position, read in one piece; raises
// "Stream read error" when it is shorter than its size says.
std::string ReadRestOfStream(TStream& stream);
// The same into a memory stream, from its start, left at its start: one that
// takes stream after stream keeps its room.
void ReadRestOfStream(TStream& stream, TMemoryStream& into);

}  // namespace kuv
