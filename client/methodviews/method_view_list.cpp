#include "client/methodviews/method_view_list.h"

#include <algorithm>

namespace kuv {

void TMethodViewList::Add(TkuvCustomMethodView* view) {
  std::lock_guard<std::mutex> hold(lock_);
  views_.push_back(view);
}

void TMethodViewList::Remove(TkuvCustomMethodView* view) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = std::find(views_.begin(), views_.end(), view);
  if (found != views_.end()) views_.erase(found);
}

size_t TMethodViewList::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return views_.size();
}

bool TMethodViewList::Contains(const TkuvCustomMethodView* view) const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

// Never destroyed: views kept by other statics (the configuration cache)
// leave the list at exit, after this file's statics would be gone.
TMethodViewList& MethodViewList() {
  static TMethodViewList* list = new TMethodViewList;
  return *list;
}

std::mutex& MethodViewLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace kuv
