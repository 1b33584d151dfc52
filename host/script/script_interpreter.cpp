#include "host/script/script_interpreter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "host/script/script_errors.h"
#include "host/script/script_run.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Before anything runs: every name a directive reads is the script's own or a parameter of the call.
void CheckReplacedNames(const TScriptNames& names, const TScriptEnvironment& environment) {
  std::set<std::string> defined;
  for (const std::string& name : names.Defined) defined.insert(AnsiUpperCase(name));
  for (const std::string& name : names.Used)
    if (!defined.contains(AnsiUpperCase(name)) && !FindScriptParam(environment, name))
      throw EScriptError(UnknownScriptNameMessage(name));
}

}  // namespace

TScriptRows RunScript(TFirebirdConnection& db, const std::string& script, TScriptEnvironment& environment) {
  return RunScript(db, *ParsedScript(script), environment);
}

TScriptRows RunScript(TFirebirdConnection& db, const TParsedScript& script, TScriptEnvironment& environment) {
  CheckReplacedNames(script.Names, environment);
  std::optional<TCancelToken::TBinding> cancelBinding;
  if (environment.Cancel != nullptr) cancelBinding.emplace(*environment.Cancel, db);
  TTransactionScope work(db, script.Kind);
  TScriptRows result;
  {
    TScriptRun run(db, environment);
    if (!environment.AnswerDefinition.empty() && script.Statements.size() == 1)
      run.SetAnswerStatement(script.Statements.front().get());
    result = RunStatements(script.Statements, run);
    if (run.MainRows()) result = run.MainRows();
  }
  work.Commit();
  return result;
}

bool ScriptWalksSet(const std::string& script, const std::string& set) {
  // Held while read: the parse may be this call's only owner (another
  // thread's parse of the same text was kept first, or the kept ones were
  // dropped meanwhile).
  const std::shared_ptr<const TParsedScript> parsed = ParsedScript(script);
  const std::vector<std::string>& walked = parsed->Names.Walked;
  return std::any_of(walked.begin(), walked.end(), [&](const std::string& name) { return AnsiSameText(name, set); });
}

}  // namespace kuv
