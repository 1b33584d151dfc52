#include "platform/core/growing_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kuv {

namespace {
constexpr size_t kPageBytes = size_t{4} << 10;

size_t PagesFor(size_t bytes) { return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes; }

void* Mapped(void* old, size_t oldBytes, size_t bytes) {
  void* area = old ? mremap(old, oldBytes, bytes, MREMAP_MAYMOVE)
                   : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  // Only advice: without huge pages the run works the same.
  madvise(area, bytes, MADV_HUGEPAGE);
  return area;
}
}  // namespace

void TGrowingBytes::Reserve(size_t size) {
  if (size <= capacity_) return;
  // Twice the room: a run that grows by small appends is moved a few times.
  size_t wanted = std::max(size, capacity_ * 2);
  if (wanted < kMappedBytes) {
    void* grown = std::realloc(data_, wanted);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = wanted;
    return;
  }
  wanted = PagesFor(wanted);
  if (capacity_ >= kMappedBytes) {
    data_ = static_cast<uint8_t*>(Mapped(data_, capacity_, wanted));
  } else {
    // From the heap into a mapping of its own: the one copy of a small run.
    auto* area = static_cast<uint8_t*>(Mapped(nullptr, 0, wanted));
    if (size_ > 0) std::memcpy(area, data_, size_);
    std::free(data_);
    data_ = area;
  }
  capacity_ = wanted;
}

void TGrowingBytes::Resize(size_t size) {
  Reserve(size);
  // Bytes once written and cut off since are not zeros any more.
  if (size > size_) std::memset(data_ + size_, 0, size - size_);
  size_ = size;
}

void TGrowingBytes::Append(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  Reserve(size_ + count);
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
}

void TGrowingBytes::Release() {
  if (capacity_ >= kMappedBytes) munmap(data_, capacity_);
  else std::free(data_);
}

}  // namespace kuv
