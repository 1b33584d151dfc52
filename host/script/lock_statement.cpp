#include "host/script/lock_statement.h"

#include "host/script/named_locks.h"

namespace kuv {

namespace {
// As long as the database waits for a row lock.
constexpr std::chrono::seconds kNamedLockWait{30};
}  // namespace

TScriptRows TLockStatement::Execute(TScriptRun& run) const {
  run.Db().Transaction();  // raises when none runs: the lock would never be given back
  AcquireNamedLock(name_, kNamedLockWait);
  run.Db().WhenTransactionEnds([name = name_] { ReleaseNamedLock(name); });
  return {};
}

}  // namespace kuv
