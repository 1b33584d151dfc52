#pragma once
// A control that holds a settings registry for the controls inside it,
// where no document container gives one (method frames hold theirs).
#include "server/common/objects/registry.h"

namespace kuv {

class TRegistryHolder {
 public:
  virtual ~TRegistryHolder() = default;
  // nullptr when it holds none.
  virtual IRegistry* HeldRegistry() = 0;
};

}  // namespace kuv
