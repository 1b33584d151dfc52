/*
 * Hands out spans of a recordset's data, from its window or from a buffer filled through the
 * stream. At asks slow_pages_ about each span before choosing the source. A window or stream read
 * that throws gives null.
 */
#include "server/common/recordops/record_runs.h"

#include <algorithm>
#include <exception>

#include "server/common/recordset/recordset.h"
#include "server/common/streams/read_fully.h"

namespace kuv {

namespace {
// What a pass reads at once once it reads: within the second-level cache,
// and many records for each system call.
constexpr int64_t kReadBytes = 256 << 10;
}  // namespace

TRecordRuns::TRecordRuns(TkuvRecordset& recordset, std::chrono::nanoseconds slowPage)
    : recordset_(recordset), slow_pages_(slowPage) {}

const uint8_t* TRecordRuns::At(int64_t from, int64_t n) {
  const bool read = slow_pages_.Ahead(recordset_.DataWindow(), recordset_.Data(), from);
  return read ? FromBuffer(from, n) : FromWindow(from, n);
}

const uint8_t* TRecordRuns::FromWindow(int64_t from, int64_t n) {
  try {
    return recordset_.DataWindow().At(recordset_.Data(), from, n);
  } catch (const std::exception&) {
    return nullptr;  // the reader raises the recordset's own error
  }
}

const uint8_t* TRecordRuns::FromBuffer(int64_t from, int64_t n) {
  // A span that crosses the buffer's end is read anew from its own start: 20 bytes at 262137 end
  // at 262157, past a buffer of 262144 bytes from 0.
  if (from >= buffer_start_ && from + n <= buffer_start_ + buffer_length_) return buffer_.data() + (from - buffer_start_);
  TStream& data = recordset_.Data();
  const int64_t want = std::min(std::max(n, kReadBytes), data.GetSize() - from);
  if (from < 0 || want < n) return nullptr;
  if (buffer_.size() < static_cast<size_t>(want)) buffer_.resize(static_cast<size_t>(want));
  buffer_start_ = from;
  // Zero until the read succeeds: buffer_ is being overwritten, and the old length would pass off
  // its bytes as valid.
  buffer_length_ = 0;
  try {
    data.SetPosition(from);
    buffer_length_ = ReadFully(data, buffer_.data(), want);
  } catch (const std::exception&) {
    buffer_length_ = 0;
  }
  return buffer_length_ >= n ? buffer_.data() : nullptr;
}

}  // namespace kuv
