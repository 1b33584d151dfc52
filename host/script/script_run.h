#pragma once
// The state of one script run: its connection and environment, the named
// result sets with their current rows, the prepared statements, and the
// result so far.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/datasource/firebird_connection.h"
#include "host/datasource/firebird_statement.h"
#include "host/script/script_environment.h"
#include "host/script/script_rows.h"
#include "host/script/work_tables.h"

namespace kuv {

class TScriptStatement;

// Rows and the current one, as ":NAME.FIELD" reads it.
struct TScriptCursor {
  TScriptRows Rows;
  int32_t Row = 0;
};

// The field of the cursor's current row (null past the last row); raises
// "Campo F não encontrado em NAME" when the rows have no such field.
Variant CurrentField(const TScriptCursor& cursor, const std::string& name, const std::string& field);
// The rows of a nested rowset field of the cursor's current row (no rows past
// the last row or for a null field); raises when the field holds no rowset.
TScriptRows NestedRows(const TScriptCursor& cursor, const std::string& name, const std::string& field);

class TScriptRun {
 public:
  TScriptRun(TFirebirdConnection& db, TScriptEnvironment& environment) : db_(db), environment_(environment) {}

  TFirebirdConnection& Db() { return db_; }
  TScriptEnvironment& Environment() { return environment_; }
  // Raises EScriptCancelled once the call was cancelled.
  void CheckCancelled() const;

  // ":NAME": the parameter bound on the command, else the call's input of
  // that name, else null.
  Variant ParamValue(const std::string& name) const;
  // ":NAME.FIELD": the field of the current row of the named result set or
  // rowset parameter; null when it has no current row. Raises when the set
  // or the field does not exist.
  Variant FieldValue(const std::string& name, const std::string& field);

  // The named result set or rowset parameter (names ignore case); raises
  // "Conjunto de registros não encontrado: " + name.
  TScriptCursor& Cursor(const std::string& name);
  std::optional<TScriptCursor> FindCursor(const std::string& name);
  void SetCursor(const std::string& name, TScriptCursor cursor);
  void RemoveCursor(const std::string& name);

  // A statement's rows: known by its label (when it has one) at its first row.
  void Publish(const std::string& label, const TScriptRows& rows);
  // The rows last published as "MAIN" (null when none were): the script's answer.
  const TScriptRows& MainRows() const { return main_; }

  // The statement whose rows are the script's answer in the environment's
  // AnswerDefinition (a script's only statement); null when there is none.
  const TScriptStatement* AnswerStatement() const { return answer_statement_; }
  void SetAnswerStatement(const TScriptStatement* statement) { answer_statement_ = statement; }

  // The work tables and views the script defined so far.
  TScriptWorkTables& WorkTables() { return workTables_; }

  // Prepared once per run and text.
  TFirebirdStatement& Statement(const std::string& sql);

 private:
  TFirebirdConnection& db_;
  TScriptEnvironment& environment_;
  std::map<std::string, TScriptCursor> cursors_;  // by upper-case name
  TScriptWorkTables workTables_;
  std::map<std::string, std::unique_ptr<TFirebirdStatement>> statements_;
  TScriptRows main_;
  const TScriptStatement* answer_statement_ = nullptr;
};

}  // namespace kuv
