#include "client/ui/custom_com_form.h"

#include <algorithm>

namespace kuv {

TCustomCOMForm::~TCustomCOMForm() { NotifyWeakRefs(); }

int32_t TCustomCOMForm::QueryInterface(const TGUID& iid, void** obj) { return DoQueryInterface(iid, obj); }

int32_t TCustomCOMForm::DoQueryInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<ICOMObject>() || iid == IID_IInterface) {
    *obj = static_cast<ICOMObject*>(this);
    AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

bool TCustomCOMForm::GetInterface(const TGUID& iid, void** obj) {
  return QueryInterface(iid, obj) == S_OK || TCustomForm::GetInterface(iid, obj);
}

int32_t TCustomCOMForm::AddRef() { return ++refs_; }

int32_t TCustomCOMForm::Release() {
  int32_t count = --refs_;
  if (count != 0 || !comObject_ || releasing_) return count;
  releasing_ = true;
  BeforeRelease();
  NotifyWeakRefs();
  delete this;
  return 0;
}

void TCustomCOMForm::AddWeakRef(IWeakRefNotify* listener) { listeners_.push_back(listener); }

void TCustomCOMForm::RemoveWeakRef(IWeakRefNotify* listener) { std::erase(listeners_, listener); }

void TCustomCOMForm::NotifyWeakRefs() {
  while (!listeners_.empty()) {
    IWeakRefNotify* listener = listeners_.front();
    listeners_.erase(listeners_.begin());
    listener->TargetDestroyed(static_cast<ICOMObject*>(this));
  }
}

}  // namespace kuv
