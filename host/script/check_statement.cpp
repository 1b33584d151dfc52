#include "host/script/check_statement.h"

#include "host/script/script_errors.h"
#include "server/common/expr/constraint_parser.h"

namespace kuv {

TScriptRows TCheckStatement::Execute(TScriptRun& run) const {
  TScriptRows rows = RunStatements(query_, run);
  if (!rows) return {};
  TkuvRecordset& recordset = rows->Recordset();
  TExprParser condition;
  condition.OnGetVariable = [&](TExprParser&, std::string_view name, Variant& value) {
    value = recordset.GetValue(std::string(name));
  };
  condition.SetExpression(condition_);
  for (int32_t row = 0; row < recordset.RecordCount(); ++row) {
    recordset.GoTo(row);
    if (condition.Evaluate().ToBool()) throw EScriptError(message_);
  }
  return {};
}

}  // namespace kuv
