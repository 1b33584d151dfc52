#include "reports/rendering/pages/gm_object_pool.h"

#include <sanitizer/asan_interface.h>

#include <array>
#include <new>

namespace kuv {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kLargestPooled = 1024;

// Set when the thread's pool is gone: objects freed later in the thread's
// exit (by other thread-local or static owners) go straight to the heap.
thread_local bool poolGone = false;

class TObjectPool {
 public:
  TObjectPool() = default;
  TObjectPool(const TObjectPool&) = delete;
  TObjectPool& operator=(const TObjectPool&) = delete;
  ~TObjectPool() {
    for (size_t sizeClass = 0; sizeClass < lists_.size(); ++sizeClass)
      while (lists_[sizeClass]) ::operator delete(Pop(lists_[sizeClass], sizeClass * kGrain));
    poolGone = true;
  }

  void* Take(size_t size) {
    if (size > kLargestPooled) return ::operator new(size);
    TFreeBlock*& head = lists_[ClassOf(size)];
    if (!head) return ::operator new(Rounded(size));
    pooled_ -= Rounded(size);
    return Pop(head, Rounded(size));
  }

  void Give(void* block, size_t size) {
    if (size > kLargestPooled || pooled_ + Rounded(size) > kMaxPooledBytes) {
      ::operator delete(block);
      return;
    }
    pooled_ += Rounded(size);
    TFreeBlock*& head = lists_[ClassOf(size)];
    head = new (block) TFreeBlock{head};
    // A pooled block is freed memory to the sanitizer: a use after free still shows.
    ASAN_POISON_MEMORY_REGION(block, Rounded(size));
  }

 private:
  struct TFreeBlock {
    TFreeBlock* next;
  };
  static size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain; }
  static size_t Rounded(size_t size) { return ClassOf(size) * kGrain; }
  static void* Pop(TFreeBlock*& head, size_t bytes) {
    TFreeBlock* block = head;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    head = block->next;
    return block;
  }

  std::array<TFreeBlock*, kLargestPooled / kGrain + 1> lists_{};
  size_t pooled_ = 0;
};

TObjectPool& ThreadPool() {
  thread_local TObjectPool pool;
  return pool;
}

}  // namespace

void* AllocatePageObject(size_t size) { return poolGone ? ::operator new(size) : ThreadPool().Take(size); }

void FreePageObject(void* block, size_t size) {
  if (poolGone) {
    ::operator delete(block);
    return;
  }
  ThreadPool().Give(block, size);
}

}  // namespace kuv
