#pragma once
// The in-process stream interface through which libraries and the host hand
// streams to each other (parameter and result streams of in-process calls,
// rendered documents). Not the operating system's interface of that name
// (server/common/streams/ole_stream.h). Positions and sizes are 64-bit here,
// so streams past 2 GB pass whole.
#include <cstdint>
#include <string>

#include "platform/core/interface.h"
#include "platform/core/stream.h"

namespace kuv {

struct IStream : IInterface {
  static constexpr TGUID IID{0x8181811D, 0x2341, 0x7777, {0xD5, 0x55, 0x99, 0x89, 0x19, 0x18, 0x27, 0x37}};
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;  // returns the new position
  virtual int64_t Read(void* buffer, int64_t count) = 0;         // returns the bytes read
  virtual int64_t Write(const void* buffer, int64_t count) = 0;  // returns the bytes written
  virtual int64_t GetSize() = 0;
  virtual void SetSize(int64_t size) = 0;
};

// Every byte of the stream, read from its start.
inline std::string StreamBytes(IStream& stream) {
  constexpr int64_t kCopyPiece = 65536;
  std::string bytes, piece(static_cast<size_t>(kCopyPiece), '\0');
  stream.Seek(0, SeekOrigin::Begin);
  for (int64_t got; (got = stream.Read(piece.data(), kCopyPiece)) > 0;) bytes.append(piece.data(), static_cast<size_t>(got));
  return bytes;
}

}  // namespace kuv
