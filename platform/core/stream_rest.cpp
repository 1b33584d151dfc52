/*
 * Sizes the target to the bytes between the position and the end, then fills it with one
 * ReadBuffer call.
 */
#include "platform/core/stream_rest.h"

#include <algorithm>

namespace kuv {

namespace {
// A position past the end, say 12 of 10, gives 0 rather than a negative size.
int64_t RestOf(TStream& stream) { return std::max<int64_t>(stream.GetSize() - stream.Position(), 0); }
}  // namespace

std::string ReadRestOfStream(TStream& stream) {
  std::string bytes(static_cast<size_t>(RestOf(stream)), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void ReadRestOfStream(TStream& stream, TMemoryStream& into) {
  into.SetSize(RestOf(stream));
  into.SetPosition(0);
  stream.ReadBuffer(into.Memory(), into.Size());
}

}  // namespace kuv
