#pragma once
// TGuardedValue: a value that threads share, read and replaced whole under a
// lock of its own (process-wide settings).
#include <mutex>
#include <utility>

namespace kuv {

template <class T>
class TGuardedValue {
 public:
  T Get() const {
    std::lock_guard guard(lock_);
    return value_;
  }
  void Set(T value) {
    std::lock_guard guard(lock_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex lock_;
  T value_{};
};

}  // namespace kuv
