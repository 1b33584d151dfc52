#pragma once
// The base of the in-process objects: an interlocked reference count, the
// controller interface it was made for, its class id, interface lookup
// through the class's interface list, and the listeners of its weak
// references.
//
// Objects are made with NewCOMObject (constructor, then Initialize). A class
// lists its interfaces with KUV_COM_INTERFACES; lookups it does not answer go
// to its base class, and TCOMObject answers ICOMObject and IInterface.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/core/interface.h"

namespace kuv {

// Told by a target that it is going away (argument: the target).
struct IWeakRefNotify : IInterface {
  static constexpr TGUID IID{0x2EDB297E, 0xD5A8, 0x4721, {0xA6, 0xFF, 0x14, 0x8A, 0xFA, 0xE2, 0x2C, 0x2E}};
  virtual void TargetDestroyed(IInterface* target) = 0;
};

// An object that weak references can follow. Listeners are not counted.
struct ICOMObject : IInterface {
  static constexpr TGUID IID{0x1F1339D4, 0xBFB6, 0x44D3, {0x9A, 0xD7, 0x8C, 0x0E, 0x21, 0xC8, 0x23, 0x45}};
  virtual void AddWeakRef(IWeakRefNotify* listener) = 0;
  virtual void RemoveWeakRef(IWeakRefNotify* listener) = 0;
  virtual void NotifyWeakRefs() = 0;
};

// The listeners of one object's weak references, for every ICOMObject.
class TWeakRefListeners {
 public:
  void Add(IWeakRefNotify* listener) { listeners_.push_back(listener); }
  void Remove(IWeakRefNotify* listener);
  // Takes the listeners out one by one, first to last, and tells each that
  // target is going; listeners may add or remove others while told.
  void NotifyAll(ICOMObject* target);

 private:
  std::vector<IWeakRefNotify*> listeners_;
};

class TCOMObject : public ICOMObject {
 public:
  explicit TCOMObject(IInterface* controller = nullptr);
  virtual ~TCOMObject();
  TCOMObject(const TCOMObject&) = delete;
  TCOMObject& operator=(const TCOMObject&) = delete;

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return DoQueryInterface(iid, obj); }
  int32_t AddRef() override { return COMAddRef(); }
  int32_t Release() override { return COMRelease(); }

  void AddWeakRef(IWeakRefNotify* listener) override;
  void RemoveWeakRef(IWeakRefNotify* listener) override;
  // Takes the listeners out one by one, first to last, and tells each.
  void NotifyWeakRefs() override;

  IInterface* Controller() const { return controller_.get(); }
  const TGUID& ClassID() const { return classId_; }
  void SetClassID(const TGUID& classId) { classId_ = classId; }
  int32_t RefCount() const { return refs_.load(); }

  // Runs Initialize on a new object; frees it and raises again when that fails.
  static void Initialized(TCOMObject* object);

 protected:
  virtual void Initialize() {}
  virtual void BeforeRelease() {}
  // S_OK with a new reference for the interfaces of the class, E_NOINTERFACE otherwise.
  virtual int32_t DoQueryInterface(const TGUID& iid, void** obj);

  int32_t COMAddRef() { return ++refs_; }
  int32_t COMRelease();

 private:
  IntfPtr<IInterface> controller_;
  TGUID classId_;
  std::atomic<int32_t> refs_{0};
  TWeakRefListeners listeners_;
};

// A new object of class T (reference count 0, as the platform's objects start).
template <class T, class... Args>
T* NewCOMObject(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  TCOMObject::Initialized(object);
  return object;
}

// The number of TCOMObject instances alive in this module.
int32_t COMObjectCount();

// Points obj at self as the listed interface that iid names; false when none does.
template <class... Intfs, class Self>
bool MatchInterface(Self* self, const TGUID& iid, void** obj) {
  return ((iid == IIDOf<Intfs>() ? (*obj = static_cast<Intfs*>(self), true) : false) || ...);
}

// In a class derived (directly or not) from TCOMObject: the three base
// operations for every interface it adds, and its interface list; lookups of
// other interfaces go to Base.
#define KUV_COM_INTERFACES(Base, ...)                                                        \
 public:                                                                                     \
  int32_t QueryInterface(const ::kuv::TGUID& iid, void** obj) override {                     \
    return DoQueryInterface(iid, obj);                                                       \
  }                                                                                          \
  int32_t AddRef() override { return COMAddRef(); }                                          \
  int32_t Release() override { return COMRelease(); }                                        \
                                                                                             \
 protected:                                                                                  \
  int32_t DoQueryInterface(const ::kuv::TGUID& iid, void** obj) override {                   \
    if (!::kuv::MatchInterface<__VA_ARGS__>(this, iid, obj)) return Base::DoQueryInterface(iid, obj); \
    AddRef();                                                                                \
    return ::kuv::S_OK;                                                                      \
  }                                                                                          \
                                                                                             \
 public:

}  // namespace kuv
