#pragma once
// "#set(NAME,${#createtable(COLUMNS)})" makes NAME a work table with the
// column definitions ("COL TYPE,..."); "#set(NAME,{#view(SELECT)})" makes NAME
// a view over the select. Both end at their ")" (a ";" after it is optional).
// "#replace(NAME)" then reads them (work_tables.h).
#include <string>

#include "host/script/script_statement.h"
#include "host/script/sql_template.h"

namespace kuv {

class TCreateTableStatement : public TScriptStatement {
 public:
  TCreateTableStatement(std::string source, std::string name, std::string columns)
      : TScriptStatement(std::move(source)), name_(std::move(name)), columns_(std::move(columns)) {}
  void CollectNames(TScriptNames& names) const override { names.Defined.push_back(name_); }

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string name_;
  std::string columns_;
};

class TViewDefinition : public TScriptStatement {
 public:
  TViewDefinition(std::string source, std::string name, TSqlTemplate select)
      : TScriptStatement(std::move(source)), name_(std::move(name)), select_(std::move(select)) {}
  void CollectNames(TScriptNames& names) const override;

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string name_;
  TSqlTemplate select_;
};

}  // namespace kuv
