#include "reports/rendering/pages/gm_resource_list.h"

#include <string>

#include "server/common/streams/kuv_stream.h"

namespace kuv {

int32_t ReadRecordCount(TStream& stream, int64_t minBytes, const char* what) {
  int32_t count = TkuvStream(stream).ReadInteger();
  if (count < 0 || count > (stream.GetSize() - stream.Position()) / minBytes)
    throw Exception(std::string("Invalid ") + what + " count: " + std::to_string(count));
  return count;
}

}  // namespace kuv
