/*
 * Keeps a list of listeners and calls them from a copy, so that the list may change during the
 * calls.
 */
#include "reports/model/md_notificator.h"

namespace kuv::Reports {

void TMDCustomNotificator::RemoveListener(const TMDListener& listener) {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
    if (it->SameAs(listener)) {
      // A reverse iterator's base lies one element further on; stepping first makes it point at
      // the match itself.
      listeners_.erase(std::next(it).base());
      return;
    }
  }
}

void TMDCustomNotificator::NotifyAll(void* sender) {
  // A listener may remove itself or others while told: walk a copy.
  const std::vector<TMDListener> listeners = listeners_;
  for (const TMDListener& listener : listeners) listener.Call(sender);
}

TMDFreeNotificator::~TMDFreeNotificator() {
  Destroying();
  Announce();
}

void TMDFreeNotificator::Announce() {
  void* watched = watched_;
  if (!watched) return;
  // Cleared before the calls, so a listener that causes another announcement finds nothing left to
  // announce.
  watched_ = nullptr;
  const std::vector<TMDListener> listeners = std::move(listeners_);
  listeners_.clear();
  for (const TMDListener& listener : listeners) listener.Call(watched);
}

void TMDFreeNotificator::Notification(TComponent* component, TOperation operation) {
  TMDCustomNotificator::Notification(component, operation);
  if (operation == TOperation::opRemove && component == watched_) Announce();
}

}  // namespace kuv::Reports
