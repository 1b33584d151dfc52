#pragma once
// The dataset layer's failures: EDatabaseError carries the framework's
// message; EAbort is the silent exception that ends an operation without a
// message (an application's handler ignores it).
#include "platform/core/exception.h"

namespace kuv {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] inline void DatabaseError(const std::string& message) { throw EDatabaseError(message); }
// The silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace kuv
