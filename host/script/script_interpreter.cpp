#include "host/script/script_interpreter.h"

#include <algorithm>
#include <optional>
#include <set>

#include "host/script/script_parser.h"
#include "host/script/script_errors.h"
#include "host/script/script_run.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

TScriptNames CollectScriptNames(const TScript& statements) {
  TScriptNames names;
  for (const auto& statement : statements) statement->CollectNames(names);
  return names;
}

// Before anything runs: every name a directive reads is the script's own or a parameter of the call.
void CheckReplacedNames(const TScript& statements, const TScriptEnvironment& environment) {
  const TScriptNames names = CollectScriptNames(statements);
  std::set<std::string> defined;
  for (const std::string& name : names.Defined) defined.insert(AnsiUpperCase(name));
  for (const std::string& name : names.Used)
    if (!defined.contains(AnsiUpperCase(name)) && !FindScriptParam(environment, name))
      throw EScriptError(UnknownScriptNameMessage(name));
}

}  // namespace

TTransactionKind ScriptTransactionKind(const TScript& statements) {
  return ScriptOnlyReads(statements) ? TTransactionKind::ReadOnly : TTransactionKind::Write;
}

TScriptRows RunScript(TFirebirdConnection& db, const std::string& script, TScriptEnvironment& environment) {
  return RunScript(db, ParseScript(script), environment);
}

TScriptRows RunScript(TFirebirdConnection& db, const TScript& statements, TScriptEnvironment& environment) {
  CheckReplacedNames(statements, environment);
  std::optional<TCancelToken::TBinding> cancelBinding;
  if (environment.Cancel != nullptr) cancelBinding.emplace(*environment.Cancel, db);
  TTransactionScope work(db, ScriptTransactionKind(statements));
  TScriptRows result;
  {
    TScriptRun run(db, environment);
    result = RunStatements(statements, run);
    if (run.MainRows()) result = run.MainRows();
  }
  work.Commit();
  return result;
}

bool ScriptWalksSet(const std::string& script, const std::string& set) {
  const TScriptNames names = CollectScriptNames(ParseScript(script));
  return std::any_of(names.Walked.begin(), names.Walked.end(), [&](const std::string& name) { return AnsiSameText(name, set); });
}

}  // namespace kuv
