#include "server/common/streams/copy_streams.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "platform/core/exception.h"
#include "server/common/streams/remote_stream.h"

namespace kuv {

namespace {
constexpr int64_t kSmallCopy = 4096;
constexpr int64_t kUncheckedCount = 65535;

[[noreturn]] void RaiseCopyError() { throw Exception("Stream copy error at kuvStreams.CopyStreams"); }

// The stream as a remote one, or null. A dynamic_cast walks the type's
// bases and compares their names, and a call copies a few small chunks
// through several kinds of stream each way. So what the cast said of the
// types met last on this thread is kept: a type seen is answered at once.
// TkuvRemoteStream has TStream as its one base, so a stream of a type known
// to derive from it is one by a static_cast.
TkuvRemoteStream* AsRemote(TStream& stream) {
  struct TKnown {
    const std::type_info* Type = nullptr;
    bool Remote = false;
  };
  constexpr size_t kKept = 8;
  thread_local TKnown known[kKept];
  thread_local size_t next = 0;
  const std::type_info* type = &typeid(stream);
  for (const TKnown& k : known)
    if (k.Type == type) return k.Remote ? static_cast<TkuvRemoteStream*>(&stream) : nullptr;
  auto* remote = dynamic_cast<TkuvRemoteStream*>(&stream);
  known[next++ % kKept] = {type, remote != nullptr};
  return remote;
}

int64_t PieceSize(TStream& source, TStream& destination, int64_t count) {
  if (count > kSmallCopy) return kCopyPieceSize;
  if (auto* remote = AsRemote(source)) return std::max(1, remote->TransferBlockSize());
  if (auto* remote = AsRemote(destination)) return std::max(1, remote->TransferBlockSize());
  return kCopyPieceSize;
}

void CheckFits(TStream& source, int64_t count) {
  if (count <= kUncheckedCount) return;
  int64_t size = source.GetSize();
  if (size != 0 && count > size - source.Position()) RaiseCopyError();
}

int64_t CopyPieces(TStream& source, TStream& destination, int64_t count, const TCopyProgressEvent& progress) {
  // No larger than the copy, and not zeroed; a small copy (a recordset's
  // tags or definitions, many times a call) goes through the stack.
  const int64_t pieceSize = std::min(PieceSize(source, destination, count), count);
  uint8_t small[kSmallCopy];
  std::unique_ptr<uint8_t[]> large;
  if (pieceSize > kSmallCopy) large = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(pieceSize));
  uint8_t* const piece = large ? large.get() : small;
  int64_t copied = 0;
  int32_t reported = -1;
  while (copied < count) {
    int64_t got = source.Read(piece, std::min(pieceSize, count - copied));
    if (got <= 0 || got > pieceSize) break;
    destination.WriteBuffer(piece, got);
    copied += got;
    if (!progress) continue;
    auto percent = static_cast<int32_t>(copied * 100 / count);
    if (percent == reported) continue;
    reported = percent;
    bool abort = false;
    progress(percent, abort);
  }
  if (copied < count) RaiseCopyError();
  return copied;
}
}  // namespace

int64_t CopyStreams(TStream& source, TStream& destination, int64_t count, const TCopyProgressEvent& progress) {
  if (count < 0) RaiseCopyError();
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  auto* remote = AsRemote(destination);
  if (remote) remote->BeginTransfer();
  try {
    CheckFits(source, count);
    int64_t copied = CopyPieces(source, destination, count, progress);
    if (remote) remote->EndTransfer();
    return copied;
  } catch (...) {
    if (remote) remote->EndTransfer();
    throw;
  }
}

}  // namespace kuv
