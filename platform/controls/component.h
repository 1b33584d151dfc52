#pragma once
// TComponent: the root of the component tree. A component has a name, may
// own other components (which it frees with itself) and may ask to be told
// when another component is freed (free notification).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/guid.h"

namespace kuv {

enum class TOperation { opInsert, opRemove };

// What a component is going through.
using TComponentState = uint32_t;
constexpr TComponentState csLoading = 0x01;     // being read; Loaded ends it
constexpr TComponentState csDestroying = 0x02;  // its destructor has begun

class TComponent {
 public:
  TComponent() = default;
  // Tells every component linked by free notification, then frees the owned
  // components and leaves the owner.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Takes over a component, which this one frees with itself; answers it.
  template <class T>
  T* Own(std::unique_ptr<T> component) {
    T* raw = component.get();
    InsertComponent(std::move(component));
    return raw;
  }
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises "List index out of bounds (<index>)".
  TComponent* Components(int index) const;
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

  TComponentState ComponentState() const { return componentState_; }
  void BeginLoading() { componentState_ |= csLoading; }
  // Ends loading; a control lays itself out again here.
  virtual void Loaded() { componentState_ &= ~csLoading; }

  const std::string& Name() const { return name_; }
  // Raises "A component named <name> already exists" when a sibling of the
  // same owner has it (names compare case-insensitively; empty names repeat).
  void SetName(const std::string& name);

  // Each side is told (Notification with opRemove) when the other is freed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // An interface the component itself implements, with a reference taken;
  // the base offers none.
  virtual bool GetInterface(const TGUID& iid, void** obj);

  // The class names from the component's own class up to TComponent; each
  // class of the tree adds its name in front of its base's.
  std::vector<std::string> ClassNames() const {
    std::vector<std::string> names;
    AddClassNames(names);
    return names;
  }
  std::string ClassName() const { return ClassNames().front(); }

 protected:
  virtual void AddClassNames(std::vector<std::string>& names) const { names.push_back("TComponent"); }

 public:

 protected:
  // Marks the destruction's start (destructors of derived classes call it first).
  void Destroying() { componentState_ |= csDestroying; }
  // Called when a linked or owned component is freed.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void InsertComponent(std::unique_ptr<TComponent> component);
  void Unlink(TComponent* other);

  std::string name_;
  TComponentState componentState_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TComponent*> free_notifies_;
};

}  // namespace kuv
