#include "platform/core/stream_rest.h"

namespace kuv {

std::string ReadRestOfStream(TStream& stream) {
  int64_t rest = stream.GetSize() - stream.Position();
  std::string bytes(static_cast<size_t>(rest > 0 ? rest : 0), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace kuv
