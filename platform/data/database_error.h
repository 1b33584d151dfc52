#pragma once
// The dataset layer's failures: EDatabaseError carries the framework's
// message; EAbort is the silent exception that ends an operation without a
// message (an application's handler ignores it).
#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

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
// A required field left empty stops the post; the text names the field as
// the user reads it (the data layer's own text for this check).
[[noreturn]] inline void RequiredFieldError(const std::string& displayName) {
  DatabaseError("Field '" + displayName + "' must have a value");
}
// The silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace kuv
