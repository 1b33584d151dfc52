#pragma once
// The memory of page objects. A long report makes and frees a page of
// objects at a time; each thread keeps the blocks of freed objects by size
// (up to kMaxPooledBytes) for the next page, so that the allocator neither
// hands them back to the system nor takes them again for every page.
#include <cstddef>

namespace kuv {

inline constexpr size_t kMaxPooledBytes = size_t(4) << 20;

void* AllocatePageObject(size_t size);
void FreePageObject(void* block, size_t size);

}  // namespace kuv
