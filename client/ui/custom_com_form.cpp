/*
 * Lets a form be counted, queried for interfaces and followed by weak references. The count frees
 * only forms made as COM objects; others just report it.
 */
#include "client/ui/custom_com_form.h"

namespace kuv {

// Also reaches the listeners of a form its owner frees, which never passes through the freeing
// part of Release.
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
  // Set before the calls below: a reference taken and dropped in them brings the count back to 0
  // and would otherwise delete the form twice.
  releasing_ = true;
  BeforeRelease();
  NotifyWeakRefs();
  delete this;
  return 0;
}

void TCustomCOMForm::AddWeakRef(IWeakRefNotify* listener) { listeners_.Add(listener); }

void TCustomCOMForm::RemoveWeakRef(IWeakRefNotify* listener) { listeners_.Remove(listener); }

void TCustomCOMForm::NotifyWeakRefs() { listeners_.NotifyAll(this); }

}  // namespace kuv
