#pragma once
// TCustomCOMForm: a form that can also live as a reference-counted object of
// the object model. Made by CreateCOMForm it has no owner and its last
// Release frees it; made as an ordinary component its owner frees it and
// the count frees nothing. Weak references can follow it (ICOMObject): they
// hear of its going before any of the form is destroyed.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/controls/form.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TCustomCOMForm : public TCustomForm, public ICOMObject {
 public:
  TCustomCOMForm() = default;
  ~TCustomCOMForm() override;

  // A form of class T made as an object-model object, with the two interface
  // references its maker hands over (either may be nullptr).
  template <class T, class... Args>
  static T* CreateCOMForm(IInterface* first, IInterface* second, Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    TCustomCOMForm* base = form.get();
    base->comObject_ = true;
    base->first_ = IntfPtr<IInterface>(first);
    base->second_ = IntfPtr<IInterface>(second);
    base->COMFormCreated();
    return form.release();
  }

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;
  void AddWeakRef(IWeakRefNotify* listener) override;
  void RemoveWeakRef(IWeakRefNotify* listener) override;
  void NotifyWeakRefs() override;
  bool GetInterface(const TGUID& iid, void** obj) override;

  bool IsCOMObject() const { return comObject_; }
  int32_t RefCount() const { return refs_; }
  IInterface* FirstInterface() const { return first_.get(); }
  IInterface* SecondInterface() const { return second_.get(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomCOMForm");
    TCustomForm::AddClassNames(names);
  }
  // Before the last Release frees the form.
  virtual void BeforeRelease() {}
  // After CreateCOMForm stored the interface references.
  virtual void COMFormCreated() {}
  // The interfaces of the class: S_OK with a new reference, else E_NOINTERFACE.
  virtual int32_t DoQueryInterface(const TGUID& iid, void** obj);

 private:
  std::atomic<int32_t> refs_{0};
  bool comObject_ = false;
  bool releasing_ = false;  // references taken while going away free nothing twice
  IntfPtr<IInterface> first_, second_;
  TWeakRefListeners listeners_;
};

}  // namespace kuv
