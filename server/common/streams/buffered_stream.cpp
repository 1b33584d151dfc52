#include "server/common/streams/buffered_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/core/exception.h"
#include "server/common/streams/temp_stream.h"

namespace kuv {

namespace {
constexpr int64_t kMinOtherBuffer = 8192;
constexpr int64_t kMinFileBuffer = 1024;
constexpr int64_t kMemoryPerFileBufferByte = 7000;
}  // namespace

int32_t DefaultFileBufferSize() {
  static const int32_t size = [] {
    int64_t memory = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    return static_cast<int32_t>(std::clamp<int64_t>(memory / kMemoryPerFileBufferByte, kMinFileBuffer, INT32_MAX));
  }();
  return size;
}

TkuvBufferedStream::TkuvBufferedStream(TStream* inner, int32_t bufferSize) : inner_(inner), capacity_(std::max(0, bufferSize)) {
  if (inner_) size_ = inner_->GetSize();
  AllocateBuffer();
}

TkuvBufferedStream::TkuvBufferedStream(std::unique_ptr<TStream> inner, int32_t bufferSize)
    : TkuvBufferedStream(inner.get(), bufferSize) {
  owned_inner_ = std::move(inner);
}

TkuvBufferedStream::~TkuvBufferedStream() {
  try {
    if (flush_on_destroy_) FlushWindow(position_);
  } catch (const std::exception&) {
    // Destructors cannot raise; Flush is the call that reports.
  }
  ReleaseBuffer();
}

// --- buffer -----------------------------------------------------------------

int64_t TkuvBufferedStream::WantedCapacity() {
  int64_t size = requested_ > 0 ? requested_ : capacity_;
  if (!inner_) return size;
  if (dynamic_cast<TMemoryStream*>(inner_)) return 0;
  bool isFile = dynamic_cast<TFileStream*>(inner_) || dynamic_cast<TTempStream*>(inner_);
  if (isFile) return size == 0 ? DefaultFileBufferSize() : size;
  return std::max(size, kMinOtherBuffer);
}

void TkuvBufferedStream::ReleaseBuffer() {
  if (pooled_.Self) BufferManager().Release(pooled_);
  pooled_ = TBufferRec{};
  own_buffer_.reset();
  buffer_ = nullptr;
  buffer_bytes_ = 0;
}

void TkuvBufferedStream::NewBuffer(int64_t size) {
  ReleaseBuffer();
  if (size <= 0) return;
  if (size == BufferManager().BufferSize()) pooled_ = BufferManager().Acquire();
  if (pooled_.Self && pooled_.Size >= size) {
    buffer_ = pooled_.Memory;
  } else {
    ReleaseBuffer();  // the pool's size changed in between
    own_buffer_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));  // bytes count only once written
    buffer_ = own_buffer_.get();
  }
  buffer_bytes_ = size;
}

void TkuvBufferedStream::AllocateBuffer() {
  int64_t size = WantedCapacity();
  bool keep = buffer_bytes_ >= size && requested_ == 0;
  // Whatever the window holds that the new capacity cannot keep goes to the inner stream first.
  if (dirty_ && (!keep || valid_ > size)) FlushWindow(window_start_);
  if (!keep) {
    NewBuffer(size);
    valid_ = 0;
  }
  capacity_ = size;
  valid_ = std::min(valid_, capacity_);
}

void TkuvBufferedStream::SetBufferSize(int32_t bytes) {
  FlushWindow(position_);
  requested_ = std::clamp<int64_t>(bytes, 0, kMaxRequestedBufferSize);
  AllocateBuffer();
}

// --- inner stream -----------------------------------------------------------

std::unique_ptr<TStream> TkuvBufferedStream::CreateInnerStream() {
  if (!on_create_inner_) throw Exception("No inner stream in TkuvBufferedStream");
  return on_create_inner_(*this);
}

TStream& TkuvBufferedStream::InnerStream() {
  if (inner_) return *inner_;
  owned_inner_ = CreateInnerStream();
  if (!owned_inner_) throw Exception("No inner stream in TkuvBufferedStream");
  inner_ = owned_inner_.get();
  if (size_ == 0) size_ = inner_->GetSize();
  AllocateBuffer();
  return *inner_;
}

void TkuvBufferedStream::WriteThrough(const void* buffer, int64_t count) { InnerStream().WriteBuffer(buffer, count); }

int64_t TkuvBufferedStream::ReadThrough(void* buffer, int64_t count) { return InnerStream().Read(buffer, count); }

// --- window -----------------------------------------------------------------

void TkuvBufferedStream::FlushWindow(int64_t newStart) {
  if (dirty_ && valid_ > 0) {
    TStream& inner = InnerStream();  // obtaining it may already write the window back
    if (dirty_ && valid_ > 0) {
      inner.SetPosition(window_start_);
      WriteThrough(buffer_, valid_);
    }
  }
  valid_ = 0;
  dirty_ = false;
  window_start_ = newStart;
}

void TkuvBufferedStream::Flush() { FlushWindow(position_); }

void TkuvBufferedStream::LoadWindow(int64_t start) {
  FlushWindow(start);
  TStream& inner = InnerStream();
  int64_t available = std::clamp<int64_t>(inner.GetSize() - start, 0, capacity_);
  if (available == 0) return;
  inner.SetPosition(start);
  valid_ = std::max<int64_t>(0, ReadThrough(buffer_, available));
}

bool TkuvBufferedStream::WindowHolds(int64_t from, int64_t to) const {
  return from >= window_start_ && to <= window_start_ + valid_;
}

// --- stream operations ------------------------------------------------------

int64_t TkuvBufferedStream::ReadDirect(void* buffer, int64_t count) {
  FlushWindow(position_);  // a dirty window holds newer bytes than the inner stream
  TStream& inner = InnerStream();
  inner.SetPosition(position_);
  int64_t done = std::max<int64_t>(0, ReadThrough(buffer, count));
  position_ += done;
  window_start_ = position_;
  return done;
}

int64_t TkuvBufferedStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (!inner_ && size_ == 0) {
    // Nothing was written: only an inner stream from the event can hold bytes.
    if (!on_create_inner_) return 0;
    InnerStream();
  }
  if (!(modes_ & kBufferReads) || capacity_ == 0) return ReadDirect(buffer, count);
  int64_t p = position_;
  int64_t end = std::min(p + count, size_);  // bytes past the logical end do not exist
  if (end <= p) return 0;
  if (!WindowHolds(p, end)) {
    InnerStream();  // obtaining it may re-size the buffer
    int64_t start = start_at_position_ ? p : std::max<int64_t>(0, p - capacity_ / 3);
    if (end - start > capacity_) start = p;
    if (end - start > capacity_) return ReadDirect(buffer, count);
    LoadWindow(start);
  }
  int64_t done = std::clamp<int64_t>(std::min(end, window_start_ + valid_) - p, 0, count);
  if (done > 0) std::memcpy(buffer, buffer_ + (p - window_start_), static_cast<size_t>(done));
  position_ = p + done;
  return done;
}

int64_t TkuvBufferedStream::WriteDirect(const void* buffer, int64_t count) {
  FlushWindow(position_);
  TStream& inner = InnerStream();
  inner.SetPosition(position_);
  WriteThrough(buffer, count);
  position_ += count;
  window_start_ = position_;
  size_ = std::max(size_, inner.GetSize());
  return count;
}

int64_t TkuvBufferedStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (!(modes_ & kBufferWrites) || count > capacity_) return WriteDirect(buffer, count);
  int64_t p = position_;
  bool extendsWindow = p >= window_start_ && p <= window_start_ + valid_ && p + count - window_start_ <= capacity_;
  if (!extendsWindow) {
    FlushWindow(p);
    if (count > capacity_) return WriteDirect(buffer, count);  // obtaining the inner stream may have shrunk the buffer
  }
  int64_t offset = p - window_start_;
  std::memcpy(buffer_ + offset, buffer, static_cast<size_t>(count));
  dirty_ = true;
  valid_ = std::max(valid_, offset + count);
  size_ = std::max(size_, p + count);
  position_ = p + count;
  return count;
}

int64_t TkuvBufferedStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : size_;
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TkuvBufferedStream::SetSize(int64_t size) {
  size = std::max<int64_t>(0, size);
  if (inner_ || capacity_ < size || window_start_ != 0) {
    if (size < size_) FlushWindow(window_start_);
    TStream& inner = InnerStream();
    inner.SetSize(size);
    size_ = inner.GetSize();
  } else {
    // Everything fits in a window at 0: the size is the window's.
    if (size > valid_) {
      std::memset(buffer_ + valid_, 0, static_cast<size_t>(size - valid_));
      dirty_ = true;
    }
    valid_ = size;
    size_ = size;
  }
  position_ = std::min(position_, size_);
}

}  // namespace kuv
