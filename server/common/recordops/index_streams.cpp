#include "server/common/recordops/index_streams.h"

#include <algorithm>

#include "platform/core/exception.h"

#include "server/common/recordset/recordset.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv {

std::unique_ptr<TkuvStream> NewWorkStream(int64_t expected, int64_t bufferHint) {
  if (expected <= kInMemoryWorkBytes) return std::make_unique<TkuvStream>();
  auto buffered = std::make_unique<TkuvBufferedTempStream>(8192);
  buffered->SetBufferSize(static_cast<int32_t>(std::clamp<int64_t>(bufferHint / 100, 8192, INT32_MAX)));
  return std::make_unique<TkuvStream>(std::move(buffered));
}

std::unique_ptr<TkuvStream> NewIndexStream(int64_t expected) {
  if (expected <= TReadWindow::Budget()) {
    // The room for every entry at once: a filter run again gets back the
    // pages of its last index instead of faulting in fresh ones as it grows.
    // In huge pages: the entries are written from the start on, and the
    // first filter's fresh pages come in a fault per 2 MB.
    auto memory = std::make_unique<TMemoryStream>();
    memory->ReserveHuge(expected);
    return std::make_unique<TkuvStream>(std::move(memory));
  }
  return NewWorkStream(expected, expected * 100);
}

TIndexEntryReader::TIndexEntryReader(TkuvRecordset& recordset)
    : index_(recordset.Index()), window_(recordset.IndexWindow()),
      in_memory_(dynamic_cast<TMemoryStream*>(&recordset.Index().Inner()) != nullptr) {}

void TIndexEntryReader::Load(int64_t position, int64_t wanted) {
  int64_t available = index_.GetSize() / kEntryBytes - position;
  if (available < std::max<int64_t>(wanted, 1)) throw Exception("Stream read error");
  first_ = position;
  // Up to the end of the window's block: a span within one block stays where
  // the window holds it while the recordset reads other entries through the
  // window (one across blocks would be put together in a buffer they reuse).
  const int64_t at = position * kEntryBytes;
  count_ = std::min(available, (TReadWindow::kBlockBytes - at % TReadWindow::kBlockBytes) / kEntryBytes);
  // Only memory or a map the window holds already is read in place: mapping
  // the file for one pass (after a filter gave the index back) costs more
  // than copying its entries.
  if (count_ >= wanted && (in_memory_ || (window_.Mapped() && !slow_pages_.Ahead(window_, index_, at)))) {
    block_ = window_.At(index_, at, count_ * kEntryBytes);
    return;
  }
  count_ = std::min(available, kBlockEntries);
  copied_.resize(static_cast<size_t>(count_ * kEntryBytes));
  index_.SetPosition(at);
  index_.ReadBuffer(copied_.data(), count_ * kEntryBytes);
  block_ = copied_.data();
}

}  // namespace kuv
