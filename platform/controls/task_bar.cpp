/*
 * Holds one replaceable query routine for the whole process, behind a mutex.
 */
#include "platform/controls/task_bar.h"

#include <mutex>

namespace kuv {

namespace {
struct TTaskBarSlot {
  std::mutex Lock;
  TTaskBarQuery Query;
};

TTaskBarSlot& Slot() {
  static TTaskBarSlot slot;
  return slot;
}
}  // namespace

TTaskBarQuery SetTaskBarQuery(TTaskBarQuery query) {
  std::lock_guard<std::mutex> hold(Slot().Lock);
  std::swap(Slot().Query, query);
  return query;
}

bool GetTaskBarRect(TRect& rect) {
  TTaskBarQuery query;
  {
    std::lock_guard<std::mutex> hold(Slot().Lock);
    // Copied so the call runs outside the lock; the routine may then call SetTaskBarQuery itself
    // without deadlocking.
    query = Slot().Query;
  }
  return query && query(rect);
}

}  // namespace kuv
