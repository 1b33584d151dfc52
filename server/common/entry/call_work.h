#pragma once
// The host's commit of a call's transaction in the middle of the call, asked
// of the call context (IkuvDataPool) by interface query. CommitAndContinue
// commits what the call's scripts and nested calls did on the data source
// (empty: the call's default) and opens the next transaction at once, which
// the call's scripts join and nested calls share as save points until the
// next commit: a long run pays one transaction per step instead of one per
// nested call. When the commit fails, what it held is rolled back, the next
// transaction is open all the same, and the error is raised.
#include <string>

#include "platform/core/interface.h"

namespace kuv {

struct IkuvCallWork : IInterface {
  static constexpr TGUID IID{0x7D41C5A2, 0x9E38, 0x4B6F, {0x85, 0x2A, 0x1C, 0xD7, 0x64, 0x0B, 0xE9, 0x3F}};
  virtual void CommitAndContinue(const std::string& dataSource) = 0;
};

}  // namespace kuv
