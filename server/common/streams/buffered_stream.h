#pragma once
// TkuvBufferedStream: a write-back window of memory in front of an inner
// stream. Reads and writes that fall inside the window touch only memory;
// the window is written back (flushed) before it moves elsewhere. The inner
// stream may be given at creation or obtained on first need through
// CreateInnerStream.
//
// Buffer size: the requested size (SetBufferSize) when set, else the size
// given at creation; an inner memory stream gets no buffering; an inner file
// (TFileStream, TTempStream) given size 0 takes DefaultFileBufferSize(); any
// other inner stream at least 8192 bytes. Without an inner stream and without
// a size the stream is unbuffered until an inner stream arrives. A buffer of
// the streams' pool size comes from the pool (BufferManager()) and goes back
// to it; other sizes are blocks of the stream's own.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/stream.h"
#include "server/common/streams/buffer_manager.h"

namespace kuv {

class TkuvBufferedStream : public TStream {
 public:
  // Bits of the buffering modes (both set at creation).
  static constexpr uint8_t kBufferReads = 1;
  static constexpr uint8_t kBufferWrites = 2;
  // Largest size SetBufferSize records.
  static constexpr int32_t kMaxRequestedBufferSize = 0x300000;

  // Answers the inner stream when the stream has none; the stream owns it.
  using TCreateInnerStreamEvent = std::function<std::unique_ptr<TStream>(TkuvBufferedStream& sender)>;

  // Over a caller's stream, which stays the caller's (nullptr: none yet).
  TkuvBufferedStream(TStream* inner, int32_t bufferSize);
  // Over a stream that is freed with this one.
  TkuvBufferedStream(std::unique_ptr<TStream> inner, int32_t bufferSize);
  // Writes the window back when flush-on-destroy is set; a failure there is
  // lost, so callers that must know call Flush first.
  ~TkuvBufferedStream() override;
  TkuvBufferedStream(const TkuvBufferedStream&) = delete;
  TkuvBufferedStream& operator=(const TkuvBufferedStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // No range test beyond keeping the position at or above 0.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t GetSize() override { return size_; }

  // Writes the window back; the next window starts at the position.
  void Flush();
  // Flushes, records min(bytes, kMaxRequestedBufferSize) and re-allocates.
  void SetBufferSize(int32_t bytes);

  // Virtual operations added after the stream's own, in this order.
  // Writes to the inner stream at its position; raises when short.
  virtual void WriteThrough(const void* buffer, int64_t count);
  virtual int64_t ReadThrough(void* buffer, int64_t count);
  // The base asks OnCreateInnerStream.
  virtual std::unique_ptr<TStream> CreateInnerStream();

  // The inner stream, obtained through CreateInnerStream when there is none.
  TStream& InnerStream();
  bool HasInnerStream() const { return inner_ != nullptr; }

  void SetOnCreateInnerStream(TCreateInnerStreamEvent event) { on_create_inner_ = std::move(event); }
  uint8_t BufferingModes() const { return modes_; }
  void SetBufferingModes(uint8_t modes) { modes_ = modes; }
  int64_t Capacity() const { return capacity_; }
  int64_t WindowStart() const { return window_start_; }
  int64_t Valid() const { return valid_; }
  // The window's bytes, [WindowStart(), WindowStart() + Valid()): newer than
  // the inner stream's where Dirty(), the only ones while there is none.
  const uint8_t* WindowBytes() const { return buffer_; }
  bool Dirty() const { return dirty_; }

 protected:
  // True: a window loaded for a read starts at the read position; false:
  // one third of the capacity before it.
  void SetStartAtPosition(bool value) { start_at_position_ = value; }
  void SetFlushOnDestroy(bool value) { flush_on_destroy_ = value; }

 private:
  void AllocateBuffer();
  void NewBuffer(int64_t size);
  void ReleaseBuffer();
  int64_t WantedCapacity();
  void FlushWindow(int64_t newStart);
  void LoadWindow(int64_t start);
  bool WindowHolds(int64_t from, int64_t to) const;
  int64_t ReadDirect(void* buffer, int64_t count);
  int64_t WriteDirect(const void* buffer, int64_t count);

  uint8_t modes_ = kBufferReads | kBufferWrites;
  TCreateInnerStreamEvent on_create_inner_;
  std::unique_ptr<TStream> owned_inner_;
  TStream* inner_ = nullptr;
  uint8_t* buffer_ = nullptr;
  int64_t buffer_bytes_ = 0;
  std::unique_ptr<uint8_t[]> own_buffer_;
  TBufferRec pooled_;  // Self is set when the buffer came from the pool
  int64_t position_ = 0;
  int64_t size_ = 0;
  int64_t window_start_ = 0;
  int64_t capacity_ = 0;
  int64_t valid_ = 0;
  bool dirty_ = false;
  bool start_at_position_ = true;
  bool flush_on_destroy_ = true;
  int64_t requested_ = 0;
};

// Buffer size of file streams opened without one: the machine's physical
// memory / 7000, at least 1024 bytes. Computed once per process.
int32_t DefaultFileBufferSize();

}  // namespace kuv
