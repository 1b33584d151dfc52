#pragma once
// A SQL statement of a script, optionally labelled ("select:NAME ...",
// "insert:NAME ..."): its rows become the result set of that name. Each
// "#rowset({SCRIPT})" of a select adds a column of nested rows named by
// SCRIPT's last label, SCRIPT run once per row with that row current under
// NAME.
#include <string>
#include <vector>

#include "host/script/script_statement.h"
#include "host/script/sql_template.h"

namespace kuv {

class TSqlStatement : public TScriptStatement {
 public:
  TSqlStatement(std::string source, std::string label, TSqlTemplate sql)
      : TScriptStatement(std::move(source)), label_(std::move(label)), sql_(std::move(sql)) {}
  void CollectNames(TScriptNames& names) const override { CollectReplacedNames(sql_, names); }
  std::string Label() const override { return label_; }
  // A select whose nested rowsets' scripts only read.
  bool OnlyReads() const override;

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string label_;
  TSqlTemplate sql_;
};

// Runs a statement of the run with its values bound; its rows as a recordset
// (null for a statement that yields no rows), checking for cancellation
// between rows. With an answer definition that defines result fields the
// rows are made in those definitions (as conforming the script's rows to
// them would make them).
TScriptRows QueryRows(TScriptRun& run, const std::string& sql, const std::vector<Variant>& values,
                      const std::string& answerDefinition = {});

}  // namespace kuv
