#pragma once
// A file request of the module update loader, sent after "KVFT" in the
// package protocol; 268 bytes, integers little-endian:
//   0    int32     command
//   4    256 bytes name: a length byte and up to 255 characters (the bytes
//                  after the text are not used)
//   260  int32     first value
//   264  int32     second value
//
//   command  name              first   second       reply
//   2        remote file path  offset  0            one file reply
//   3        file mask         0       2147483647   one file reply: the names, one per line
//   4        batch item path   offset  0            one reply per item, after command 5
//   5        end of the batch
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "server/common/remote/package_format.h"

namespace kuv {

inline constexpr int32_t kListRequestSecond = 2147483647;

struct TFileRequest {
  int32_t Command = 0;
  std::string Name;  // cut to 255 characters when written
  int32_t First = 0;
  int32_t Second = 0;
};

std::array<uint8_t, kFileRequestSize> EncodeFileRequest(const TFileRequest& request);
TFileRequest DecodeFileRequest(std::span<const uint8_t, kFileRequestSize> bytes);

}  // namespace kuv
