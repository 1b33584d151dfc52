// Tests only: linked into the programs of the fuzz loops, where a damaged
// input must never make a single allocation above 64 MB. Such an allocation
// ends the program with an error report, so the loop fails on the input
// that caused it, before the memory is taken.
//
// Under AddressSanitizer (the test build) the sanitizer's own allocator holds
// every block, of operator new and of malloc alike (zlib allocates with
// malloc). Its max_allocation_size_mb option caps both in one place and
// reports the allocation's stack; replacing operator new there instead would
// hand the sanitizer blocks through two allocators and miss malloc. Without
// the sanitizer the operators new are replaced.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "max_allocation_size_mb=64:allocator_may_return_null=0";
}

#else

namespace {
constexpr std::size_t kLargestAllocation = std::size_t{64} << 20;

void* Allocate(std::size_t size) noexcept {
  if (size > kLargestAllocation) {
    std::fprintf(stderr, "allocation of %zu bytes above the ceiling of %zu\n", size, kLargestAllocation);
    std::abort();
  }
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
