#pragma once
// The process's method views: every view enters the list when it is made
// and leaves it when it is freed, from any thread. The lock is the one the
// views take while they change their field definitions.
#include <cstddef>
#include <mutex>
#include <vector>

namespace kuv {

class TkuvCustomMethodView;

class TMethodViewList {
 public:
  void Add(TkuvCustomMethodView* view);
  void Remove(TkuvCustomMethodView* view);
  size_t Count() const;
  bool Contains(const TkuvCustomMethodView* view) const;

 private:
  mutable std::mutex lock_;
  std::vector<TkuvCustomMethodView*> views_;
};

// Both made on first use.
TMethodViewList& MethodViewList();
std::mutex& MethodViewLock();

}  // namespace kuv
