#pragma once
// "#LOCK(NAME)": takes the host-wide lock NAME (named_locks.h) and keeps it
// until the run's outermost transaction ends, committed or rolled back, so
// that concurrent requests that take the same lock run their work one after
// the other.
#include "host/script/script_statement.h"

namespace kuv {

class TLockStatement : public TScriptStatement {
 public:
  TLockStatement(std::string source, std::string name) : TScriptStatement(std::move(source)), name_(std::move(name)) {}

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string name_;
};

}  // namespace kuv
