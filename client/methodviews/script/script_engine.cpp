/*
 * Collects module sources and named objects, then compiles and runs the modules one after another.
 * AddModule must come before AddCode for that module, and Reset empties everything for the next
 * use.
 */
#include "client/methodviews/script/script_engine.h"

#include "client/methodviews/script/script_run.h"
#include "platform/text/ansi_case.h"

namespace kuv::script {

void TScriptEngine::Reset() {
  modules_.clear();
  objectDecls_.clear();
  objects_.clear();
}

void TScriptEngine::AddModule(std::string name, std::string_view language) {
  if (!SameTextAscii(language, kLanguage)) throw Exception("Unknown script language: " + std::string(language));
  modules_.push_back(TModule{std::move(name), {}});
}

TScriptEngine::TModule& TScriptEngine::FindModule(std::string_view name) {
  for (TModule& m : modules_) {
    if (SameTextAscii(m.name, name)) return m;
  }
  throw Exception("Script module not found: " + std::string(name));
}

void TScriptEngine::AddCode(std::string_view module, std::string line) {
  TModule& m = FindModule(module);
  m.source += line;
  m.source += '\n';
}

void TScriptEngine::AddObject(std::string name, const TScriptHostClass& cls, void* instance) {
  // Both lists grow together, so a declaration and its instance share one index.
  objectDecls_.push_back(TNamedObjectDecl{name, &cls});
  objects_.push_back(MakeScriptObject(cls, instance));
}

void TScriptEngine::Run() {
  for (const TModule& m : modules_) {
    // Each module is compiled just before it runs, so a compile error in the second leaves the
    // first one's effects in place.
    TScriptProgram program = ParseScript(m.source, objectDecls_);
    TScriptRun run(program, objects_);
    run.RunMain();
  }
}

}  // namespace kuv::script
