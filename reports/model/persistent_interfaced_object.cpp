/*
 * Counts references on every object but lets the last Release destroy only those made counted; the
 * others end through Free, which first checks that the count is zero.
 */
#include "reports/model/persistent_interfaced_object.h"

#include "platform/core/exception.h"

namespace kuv::Reports {

std::string StillReferencedMessage(const std::string& className) {
  return className + " object is still referenced in Destroy.";
}

int32_t TPersistentInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  if (iid != IID_IInterface) {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  *obj = static_cast<IInterface*>(this);
  AddRef();
  return S_OK;
}

int32_t TPersistentInterfacedObject::AddRef() {
  ++refCount_;
  return refCounted_ ? refCount_ : -1;
}

int32_t TPersistentInterfacedObject::Release() {
  // Kept in a local because the delete below ends the member's life and the count is still
  // returned.
  const int32_t count = --refCount_;
  if (!refCounted_) return -1;
  if (count == 0) delete this;
  return count;
}

void TPersistentInterfacedObject::CheckUnreferenced() const {
  if (refCount_ != 0) throw Exception(StillReferencedMessage(ClassName()));
}

void TPersistentInterfacedObject::Free() {
  CheckUnreferenced();
  delete this;
}

}  // namespace kuv::Reports
