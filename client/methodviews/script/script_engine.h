#pragma once
// The script engine a behaviour runs in: modules of source lines in the
// behaviour language, the objects the program hands to them by name, and a
// run that compiles each module and runs it. Compile errors carry the line
// and column; errors raised while running reach the caller unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "client/methodviews/script/script_parser.h"

namespace kuv::script {

class TScriptEngine {
 public:
  // The language name modules are written in.
  static constexpr std::string_view kLanguage = "paxPascal";

  // Forgets modules and named objects.
  void Reset();
  void AddModule(std::string name, std::string_view language);
  void AddCode(std::string_view module, std::string line);
  // An object the scripts see under `name`, of a lent class.
  void AddObject(std::string name, const TScriptHostClass& cls, void* instance);
  // Compiles and runs every module in the order they were added.
  void Run();

 private:
  struct TModule {
    std::string name;
    std::string source;
  };
  TModule& FindModule(std::string_view name);

  std::vector<TModule> modules_;
  std::vector<TNamedObjectDecl> objectDecls_;
  std::vector<Variant> objects_;
};

}  // namespace kuv::script
