#pragma once
// TOwningList: a process-wide list of named objects that it owns and frees
// with itself, guarded by its own lock. The local counters and the key
// information of the server units are such lists; the units make them empty
// at load and free them at unload.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kuv {

template <class T>
class TOwningList {
 public:
  // Adds the entry and answers it; the list keeps it until it is freed.
  T& Add(std::unique_ptr<T> entry) {
    std::lock_guard guard(lock_);
    entries_.push_back(std::move(entry));
    return *entries_.back();
  }
  // The first entry of that name (exact comparison); nullptr when none.
  T* Find(const std::string& name) const {
    std::lock_guard guard(lock_);
    for (const auto& e : entries_)
      if (e->Name == name) return e.get();
    return nullptr;
  }
  size_t Count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<T>> entries_;
};

// A counter of this process, shared by the threads that find it by name.
struct TLocalCounter {
  explicit TLocalCounter(std::string name) : Name(std::move(name)) {}
  const std::string Name;
  std::atomic<int64_t> Value{0};
};
using TLocalCounters = TOwningList<TLocalCounter>;

// A key's information, as text.
struct TKeyInfo {
  TKeyInfo(std::string name, std::string text) : Name(std::move(name)), Text(std::move(text)) {}
  const std::string Name;
  const std::string Text;
};
using TKeyInfoList = TOwningList<TKeyInfo>;

}  // namespace kuv
