/*
 * Converts a file request to its fixed 268 bytes and back, with the offsets below shared by both
 * directions so that they stay in step.
 */
#include "server/common/loader/file_request.h"

#include <algorithm>

#include "server/common/loader/diff_bytes.h"

namespace kuv {

namespace {
constexpr size_t kNameAt = 4;
constexpr size_t kMaxName = 255;
constexpr size_t kFirstAt = 260;
constexpr size_t kSecondAt = 264;
}  // namespace

std::array<uint8_t, kFileRequestSize> EncodeFileRequest(const TFileRequest& request) {
  std::array<uint8_t, kFileRequestSize> bytes{};
  diff::PutUInt32(bytes.data(), static_cast<uint32_t>(request.Command));
  // The length has to fit one byte: a name of 300 characters goes out as its first 255, without an
  // error.
  size_t length = std::min(request.Name.size(), kMaxName);
  bytes[kNameAt] = static_cast<uint8_t>(length);
  std::copy_n(request.Name.data(), length, bytes.data() + kNameAt + 1);
  diff::PutUInt32(bytes.data() + kFirstAt, static_cast<uint32_t>(request.First));
  diff::PutUInt32(bytes.data() + kSecondAt, static_cast<uint32_t>(request.Second));
  return bytes;
}

TFileRequest DecodeFileRequest(std::span<const uint8_t, kFileRequestSize> bytes) {
  TFileRequest request;
  request.Command = diff::GetInt32(bytes.data());
  // At most 255 bytes from offset 5, so the name ends at 259 or earlier, before First.
  request.Name.assign(reinterpret_cast<const char*>(bytes.data() + kNameAt + 1), bytes[kNameAt]);
  request.First = diff::GetInt32(bytes.data() + kFirstAt);
  request.Second = diff::GetInt32(bytes.data() + kSecondAt);
  return request;
}

}  // namespace kuv
