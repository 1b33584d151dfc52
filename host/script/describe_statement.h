#pragma once
// "describe objects": the database's tables and views (column NAME), from
// Firebird's system tables, in name order.
// "describe table T": T's columns in their order: NAME, TYPE (the host's
// field type code), SIZE (characters of a text column, else 0), DESCRIPTION
// (the column's comment), VISIBLE (true) and DECIMALS (the scale of an exact
// number, else 0). T is an unquoted identifier;
// a table that does not exist is an error.
#include <string>

#include "host/script/script_statement.h"

namespace kuv {

class TDescribeObjects : public TScriptStatement {
 public:
  using TScriptStatement::TScriptStatement;

 protected:
  TScriptRows Execute(TScriptRun& run) const override;
};

class TDescribeTable : public TScriptStatement {
 public:
  // Raises EScriptError when the name is no plain identifier.
  TDescribeTable(std::string source, std::string table);

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string table_;
};

}  // namespace kuv
