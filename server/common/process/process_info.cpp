#include "server/common/process/process_info.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/exception.h"
#include "platform/os/shared_memory.h"
#include "platform/os/threads.h"

namespace kuv {

namespace {

constexpr const char* kProcessInfoPrefix = "QUILLOMAR_GLOBAL_PROCESS_INFO_";

TSharedMemory MakeProcessInfoBlock() {
  RemoveAbandonedProcessInfoBlocks();
  return TSharedMemory(ProcessInfoName(), kProcessInfoSize);
}

class TProcessInfoMapping {
 public:
  TProcessInfoMapping() : memory_(MakeProcessInfoBlock()) {}
  ~TProcessInfoMapping() {
    if (memory_.Created()) memory_.Unlink();  // POSIX names outlive their users otherwise
  }
  void* Memory() const { return memory_.Memory(); }

 private:
  TSharedMemory memory_;
};

}  // namespace

std::string ProcessInfoName() { return kProcessInfoPrefix + std::to_string(GetCurrentProcessId()); }

void RemoveAbandonedProcessInfoBlocks() { TSharedMemory::RemoveAbandoned(kProcessInfoPrefix); }

void* ProcessInfoBlock() {
  static TProcessInfoMapping mapping;
  return mapping.Memory();
}

TProcessInfoStream::TProcessInfoStream() : TProcessInfoStream(ProcessInfoBlock(), kProcessInfoSize) {}

TProcessInfoStream::TProcessInfoStream(void* memory, int64_t capacity)
    : memory_(static_cast<uint8_t*>(memory)), capacity_(capacity), size_(capacity) {}

int64_t TProcessInfoStream::Read(void* buffer, int64_t count) {
  int64_t n = std::max<int64_t>(0, std::min(count, size_ - pos_));
  if (n > 0) std::memcpy(buffer, memory_ + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TProcessInfoStream::Write(const void* buffer, int64_t count) {
  int64_t n = std::max<int64_t>(0, std::min(count, capacity_ - pos_));
  if (n == 0) return 0;
  std::memcpy(memory_ + pos_, buffer, static_cast<size_t>(n));
  pos_ += n;
  size_ = std::max(size_, pos_);
  return n;
}

int64_t TProcessInfoStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : size_;
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void TProcessInfoStream::SetSize(int64_t size) {
  if (size < 0 || size > capacity_) throw Exception("Out of memory while expanding memory stream");
  size_ = size;
  pos_ = std::min(pos_, size_);
}

}  // namespace kuv
