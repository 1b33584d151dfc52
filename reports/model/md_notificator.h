#pragma once
// Notificators: a component that calls its listeners, and the free
// notificator that announces, once, that the object it watches is going.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/component.h"
#include "platform/core/interface.h"

namespace kuv::Reports {

// A listener: a method of an object, equal to another when both the object
// and the method are the same.
struct TMDListener {
  const void* Object = nullptr;
  const void* Method = nullptr;
  std::function<void(void* sender)> Call;

  template <auto MethodOf, class T>
  static TMDListener Of(T* object) {
    static const char tag = 0;  // one per method
    return {object, &tag, [object](void* sender) { (object->*MethodOf)(sender); }};
  }
  bool SameAs(const TMDListener& other) const { return Object == other.Object && Method == other.Method; }
};

struct IMDNotificator : virtual IInterface {
  static constexpr TGUID IID{0xD6F1CFCD, 0xFBFD, 0x4870, {0x8C, 0x63, 0x99, 0x68, 0x5E, 0x64, 0x33, 0x82}};
  virtual void AddListener(const TMDListener& listener) = 0;
  // Searching from the end, removes the first equal listener (at most one).
  virtual void RemoveListener(const TMDListener& listener) = 0;
};

class TMDCustomNotificator : public TComponent, public IMDNotificator {
 public:
  // A component: references count nothing.
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return QueryFor<TMDCustomNotificator, IMDNotificator>(this, iid, obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  void AddListener(const TMDListener& listener) override { listeners_.push_back(listener); }
  void RemoveListener(const TMDListener& listener) override;
  // Calls every listener in list order.
  void NotifyAll(void* sender);
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

 protected:
  std::vector<TMDListener> listeners_;
};

class TMDFreeNotificator : public TMDCustomNotificator {
 public:
  // The owner of the notificator frees it with the watched object.
  explicit TMDFreeNotificator(void* watched) : watched_(watched) {}
  // Announces the end of the watched object unless that was done.
  ~TMDFreeNotificator() override;
  // Tells every listener (sender: the watched object), removes them all and
  // forgets the watched object; later calls do nothing.
  void Announce();
  void* Watched() const { return watched_; }

 protected:
  // The removal notification of a watched component announces its end.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void* watched_;
};

}  // namespace kuv::Reports
