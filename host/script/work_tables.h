#pragma once
// The work tables and views a script defines with "#set(NAME, ...)", known
// by NAME (ignoring case) for "#replace(NAME)".
//
// A work table is a Firebird global temporary table whose rows are private to
// the run's transaction. Firebird applies DDL at commit, so it is created in
// a short transaction of its own, under a name unique to the run and short
// enough for an index named "idx_" + name (31 bytes at most), and dropped
// when the run's transaction ends, committed or rolled back.
#include <map>
#include <string>

#include "host/datasource/firebird_connection.h"

namespace kuv {

struct TSqlTemplate;

// "WT_" and letters and digits, at most 27 bytes, unique to this process and
// unlikely to meet another process's.
std::string NewWorkTableName();

class TScriptWorkTables {
 public:
  // Creates the table with the column definitions ("NAME TYPE,...") and
  // answers its physical name.
  const std::string& CreateTable(TFirebirdConnection& db, const std::string& name, const std::string& columns);
  // A view: "#replace(NAME)" writes "(" + the select + ")"; the select stays
  // owned by its statement, which outlives the run.
  void DefineView(const std::string& name, const TSqlTemplate& select);

  const std::string* FindTable(const std::string& name) const;
  const TSqlTemplate* FindView(const std::string& name) const;

 private:
  std::map<std::string, std::string> tables_;          // by upper-case name: the physical name
  std::map<std::string, const TSqlTemplate*> views_;  // by upper-case name
};

}  // namespace kuv
