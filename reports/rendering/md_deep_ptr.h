#pragma once
// TDeepPtr: an owning pointer whose copies own copies of the object, so
// that a class holding one keeps its compiler-written copy (no member can be
// left out of a hand-written one). Copy makes the new object; by default
// through T's copy constructor.
#include <memory>

namespace kuv::Reports {

template <class T>
std::unique_ptr<T> CopyByConstructor(T& source) {
  return std::make_unique<T>(source);
}

template <class T, std::unique_ptr<T> (*Copy)(T&) = CopyByConstructor<T>>
class TDeepPtr : public std::unique_ptr<T> {
 public:
  using std::unique_ptr<T>::unique_ptr;
  using std::unique_ptr<T>::operator=;
  TDeepPtr() = default;
  TDeepPtr(std::unique_ptr<T> owned) : std::unique_ptr<T>(std::move(owned)) {}
  TDeepPtr(const TDeepPtr& other) : std::unique_ptr<T>(other ? Copy(*other) : nullptr) {}
  TDeepPtr(TDeepPtr&&) noexcept = default;
  TDeepPtr& operator=(const TDeepPtr& other) {
    if (this != &other) this->reset(other ? Copy(*other).release() : nullptr);
    return *this;
  }
  TDeepPtr& operator=(TDeepPtr&&) noexcept = default;
};

}  // namespace kuv::Reports
