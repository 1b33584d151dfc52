#pragma once
// The bases of the report model's interfaced objects. Interfaces derive
// virtually from IInterface, so that one object answers all of its
// interfaces through one count.
//
// TPersistentInterfacedObject keeps a reference count always, but only an
// object made counted frees itself with its last reference; the others
// answer -1 from AddRef and Release and live until their owner frees them.
// TRefCountedPersistentInterfacedObject is always counted.
#include <cstdint>
#include <string>

#include "platform/core/interface.h"
#include "reports/model/persistent.h"

namespace kuv::Reports {

class TPersistentInterfacedObject : public TPersistent, public virtual IInterface {
 public:
  explicit TPersistentInterfacedObject(bool refCounted = false) : refCounted_(refCounted) {}
  ~TPersistentInterfacedObject() override = default;

  // Answers IInterface; classes with interfaces answer theirs (KUV_MD_QUERY).
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;

  int32_t RefCount() const { return refCount_; }
  bool RefCounted() const { return refCounted_; }
  // Raises "<class> object is still referenced in Destroy." while a
  // reference is held.
  void CheckUnreferenced() const;
  // Destroys the object; while a reference is held it raises as
  // CheckUnreferenced does and destroys nothing (a destructor cannot raise).
  void Free();
  std::string ClassName() const override { return "TPersistentInterfacedObject"; }

 private:
  int32_t refCount_ = 0;
  bool refCounted_;
};

class TRefCountedPersistentInterfacedObject : public TPersistentInterfacedObject {
 public:
  TRefCountedPersistentInterfacedObject() : TPersistentInterfacedObject(true) {}
  std::string ClassName() const override { return "TRefCountedPersistentInterfacedObject"; }
};

// The message of a freed object that is still referenced.
std::string StillReferencedMessage(const std::string& className);

}  // namespace kuv::Reports

// QueryInterface answering the listed interfaces (IInterface through the first).
#define KUV_MD_QUERY(Self, ...)                                              \
  int32_t QueryInterface(const ::kuv::TGUID& iid, void** obj) override {     \
    return ::kuv::QueryFor<Self, __VA_ARGS__>(this, iid, obj);               \
  }
