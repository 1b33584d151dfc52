#include "host/script/set_statement.h"

namespace kuv {

TScriptRows TCreateTableStatement::Execute(TScriptRun& run) const {
  run.WorkTables().CreateTable(run.Db(), name_, columns_);
  return {};
}

void TViewDefinition::CollectNames(TScriptNames& names) const {
  names.Defined.push_back(name_);
  CollectReplacedNames(select_, names);
}

TScriptRows TViewDefinition::Execute(TScriptRun& run) const {
  run.WorkTables().DefineView(name_, select_);
  return {};
}

}  // namespace kuv
