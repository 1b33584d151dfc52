// An object that counts its live instances, so a test sees what a table frees.
#pragma once

#include "server/common/hash/object.h"

namespace kuv::test {

struct Counted : TObject {
  explicit Counted(int& live) : live_(live) { ++live_; }
  ~Counted() override { --live_; }
  int& live_;
};

}  // namespace kuv::test
