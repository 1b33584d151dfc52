#pragma once
// One statement of a parsed script.
#include <memory>
#include <string>
#include <vector>

#include "host/script/script_run.h"
#include "host/script/script_rows.h"

namespace kuv {

// The work tables and views a script defines ("#set(") and the names its
// "#replace(", "#replacet(" and "#select(" read; the sets its "#each()"
// loops walk (the first name of each path).
struct TScriptNames {
  std::vector<std::string> Defined;
  std::vector<std::string> Used;
  std::vector<std::string> Walked;
};

class TScriptStatement {
 public:
  explicit TScriptStatement(std::string source) : source_(std::move(source)) {}
  virtual ~TScriptStatement() = default;
  TScriptStatement(const TScriptStatement&) = delete;
  TScriptStatement& operator=(const TScriptStatement&) = delete;

  // The statement as the script wrote it.
  const std::string& Source() const { return source_; }
  virtual void CollectNames(TScriptNames&) const {}
  // True for a statement that reads and writes nothing (a select).
  virtual bool OnlyReads() const { return false; }
  // The name its rows are known by ("select:NAME", "#call:NAME"); empty without one.
  virtual std::string Label() const { return {}; }

  // Runs it after checking for cancellation; answers its rows (null when it
  // yields none). A failure becomes an EScriptError whose text is the
  // failure's message, a line break and the statement; a cancelled database
  // operation becomes EScriptCancelled.
  TScriptRows Run(TScriptRun& run) const;

 protected:
  virtual TScriptRows Execute(TScriptRun& run) const = 0;

 private:
  std::string source_;
};

using TScript = std::vector<std::unique_ptr<TScriptStatement>>;

// Whether every statement only reads.
bool ScriptOnlyReads(const TScript& statements);

// Runs the statements in order; the rows of the last one that yielded rows.
TScriptRows RunStatements(const TScript& statements, TScriptRun& run);

}  // namespace kuv
