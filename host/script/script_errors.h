#pragma once
// Failures of a script run. A statement's failure carries the database's (or
// the directive's) message and then, after a line break, the statement as the
// script wrote it; a cancelled run fails with "Execução cancelada".
#include <string>

#include "platform/core/exception.h"

namespace kuv {

class EScriptError : public Exception {
 public:
  using Exception::Exception;
};

// A statement's failure: the reason, a line break, the statement. The
// statement is kept apart so that an answer can leave it out.
class EStatementError : public EScriptError {
 public:
  EStatementError(const std::string& reason, std::string statement);
  const std::string& Statement() const { return statement_; }

 private:
  std::string statement_;
};

// "#replace(", "#replacet(" or "#select(" naming what is neither the
// script's own work table or view nor a parameter of the call.
std::string UnknownScriptNameMessage(const std::string& name);

class EScriptCancelled : public EScriptError {
 public:
  EScriptCancelled();
};

}  // namespace kuv
