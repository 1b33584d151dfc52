#include "platform/core/growing_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/large_block_allocator.h"

namespace kuv {

namespace {
// A run asks for huge pages once its room reaches this size: below it a huge
// page rounds a run up by as much as a third (a stream of 4.3 MB would hold
// 6 MB), above it the rounding is small beside the page faults huge pages
// spare when hundreds of megabytes are filled.
constexpr size_t kHugePagesFrom = size_t{32} << 20;

TBlockPages PagesFor(size_t room) { return room >= kHugePagesFrom ? TBlockPages::Huge : TBlockPages::Ordinary; }
}  // namespace

void TGrowingBytes::ReserveHuge(size_t size) { Grow(size, true); }

void TGrowingBytes::Grow(size_t size, bool huge) {
  if (size <= capacity_) return;
  // Twice the room: a run that grows by small appends is moved a few times.
  size_t wanted = std::max(size, capacity_ * 2);
  const TBlockPages pages = huge ? TBlockPages::Huge : PagesFor(wanted);
  if (wanted < kMappedBytes) {
    void* grown = std::realloc(data_, wanted);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(grown);
  } else if (capacity_ >= kMappedBytes) {
    data_ = static_cast<uint8_t*>(GrowLargeBlock(data_, capacity_, wanted, pages));
  } else {
    // From the heap into a block of its own: the one copy of a small run.
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(wanted, false, pages));
    if (size_ > 0) std::memcpy(block, data_, size_);
    std::free(data_);
    data_ = block;
  }
  capacity_ = wanted;
}

void TGrowingBytes::Resize(size_t size) {
  Reserve(size);
  // Bytes once written and cut off since are not zeros any more.
  if (size > size_) std::memset(data_ + size_, 0, size - size_);
  size_ = size;
}

void TGrowingBytes::Release() {
  if (capacity_ >= kMappedBytes) FreeLargeBlock(data_, capacity_);
  else std::free(data_);
}

}  // namespace kuv
