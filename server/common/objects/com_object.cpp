#include "server/common/objects/com_object.h"

#include <algorithm>

namespace kuv {

namespace {
std::atomic<int32_t> liveObjects{0};

// The count an object carries while it is being released: references taken
// and dropped by BeforeRelease or by weak-reference listeners can never bring
// it to zero a second time.
constexpr int32_t kReleasing = 1 << 30;
}  // namespace

int32_t COMObjectCount() { return liveObjects.load(); }

TCOMObject::TCOMObject(IInterface* controller) : controller_(controller) { ++liveObjects; }

TCOMObject::~TCOMObject() {
  NotifyWeakRefs();  // objects deleted without a release still tell their weak references
  --liveObjects;
}

void TCOMObject::Initialized(TCOMObject* object) {
  try {
    object->Initialize();
  } catch (...) {
    delete object;
    throw;
  }
}

int32_t TCOMObject::COMRelease() {
  int32_t count = --refs_;
  if (count != 0) return count;
  refs_ = kReleasing;
  BeforeRelease();
  // Listeners hear of the going away while the whole object still exists.
  NotifyWeakRefs();
  delete this;
  return 0;
}

int32_t TCOMObject::DoQueryInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<ICOMObject>() || iid == IID_IInterface) {
    *obj = static_cast<ICOMObject*>(this);
    AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

void TWeakRefListeners::Remove(IWeakRefNotify* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void TWeakRefListeners::NotifyAll(ICOMObject* target) {
  while (!listeners_.empty()) {
    IWeakRefNotify* listener = listeners_.front();
    listeners_.erase(listeners_.begin());
    listener->TargetDestroyed(target);
  }
}

void TCOMObject::AddWeakRef(IWeakRefNotify* listener) { listeners_.Add(listener); }

void TCOMObject::RemoveWeakRef(IWeakRefNotify* listener) { listeners_.Remove(listener); }

void TCOMObject::NotifyWeakRefs() { listeners_.NotifyAll(this); }

}  // namespace kuv
