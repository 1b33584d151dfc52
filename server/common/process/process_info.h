#pragma once
// The per-process information block: a shared read-write memory section of
// 8196 bytes named "QUILLOMAR_GLOBAL_PROCESS_INFO_" + the decimal id of the
// current process, through which the host hands its libraries the caller's
// context. It is created (or opened when the host already made it) on first
// use, owner-only (TSharedMemory), and mapped until the module unloads; the
// module that created the name removes it then. The blocks of processes that
// were killed are removed when the next process starts (the host at its
// start, any module when it makes its block).
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv {

inline constexpr int64_t kProcessInfoSize = 8196;

std::string ProcessInfoName();  // for the current process
void* ProcessInfoBlock();        // the mapped block of the current process
void RemoveAbandonedProcessInfoBlocks();

// A memory stream over the mapped block. It never reallocates: its size is
// at most 8196 bytes, writes stop at the end of the block, and a larger size
// raises "Out of memory while expanding memory stream".
class TProcessInfoStream : public TStream {
 public:
  TProcessInfoStream();  // over the current process's block, size 8196
  TProcessInfoStream(void* memory, int64_t capacity);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t GetSize() override { return size_; }
  uint8_t* Memory() const { return memory_; }

 private:
  uint8_t* memory_;
  int64_t capacity_;
  int64_t size_;
  int64_t pos_ = 0;
};

}  // namespace kuv
