#include "host/script/noerror_statement.h"

#include "host/script/script_errors.h"

namespace kuv {

TScriptRows TNoErrorStatement::Execute(TScriptRun& run) const {
  try {
    TTransactionScope savePoint(run.Db());
    TScriptRows rows = body_->Run(run);
    savePoint.Commit();
    return rows;
  } catch (const EScriptCancelled&) {
    throw;
  } catch (const EScriptError&) {
    return {};  // the save point undid the statement's work
  }
}

}  // namespace kuv
