#include "host/script/script_statement.h"

#include <algorithm>
#include <optional>

#include "host/datasource/firebird_client.h"
#include "host/script/cancel_token.h"
#include "host/script/script_errors.h"

namespace kuv {

TScriptRows TScriptStatement::Run(TScriptRun& run) const {
  std::optional<TCancelToken::TStatement> running;
  if (TCancelToken* cancel = run.Environment().Cancel) running.emplace(*cancel);
  try {
    return Execute(run);
  } catch (const EScriptError&) {
    throw;  // raised by an inner statement, which named itself
  } catch (const EFirebirdError& e) {
    if (e.Cancelled()) throw EScriptCancelled();
    throw EStatementError(e.Message(), source_);
  } catch (const Exception& e) {
    throw EStatementError(e.Message(), source_);
  }
}

bool ScriptOnlyReads(const TScript& statements) {
  return std::ranges::all_of(statements, [](const auto& statement) { return statement->OnlyReads(); });
}

TScriptRows RunStatements(const TScript& statements, TScriptRun& run) {
  TScriptRows result;
  for (const auto& statement : statements)
    if (TScriptRows rows = statement->Run(run)) result = rows;
  return result;
}

}  // namespace kuv
