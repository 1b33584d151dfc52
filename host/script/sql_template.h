#pragma once
// The SQL of one statement as parsed: plain text, references to parameters
// and fields (":NAME", ":NAME.FIELD") and inline directives ("#if(", ...).
// Rendering it for a run gives the statement Firebird prepares, with a "?"
// for every reference and the values to bind in the same order: values are
// never pasted into the SQL.
#include <span>
#include <string>
#include <vector>

#include "host/script/script_lexer.h"
#include "platform/values/variant.h"

namespace kuv {

class TScriptRun;
struct TSqlTemplate;

// A "#rowset({select:LABEL ...})" in a select list renders as nothing (the
// comma that joined it to the list goes with it); the statement runs the
// inner select once per row of its own result, ":OUTER.FIELD" reading the
// outer row, and adds the rows as the nested rowset column LABEL.
struct TSqlPart {
  enum class TKind { Text, Reference, Macro, Rowset };
  TKind Kind = TKind::Text;
  std::string Text;                // Text: SQL; Reference: the name; Macro: the directive's name; Rowset: LABEL
  std::string Field;               // Reference: the field, empty for a parameter
  std::vector<TSqlTemplate> Args;  // Macro: its arguments; Rowset: the inner select
};

struct TSqlTemplate {
  std::vector<TSqlPart> Parts;
};

// Builds the template of a run of tokens. Double-quoted strings (the script
// language's text literals) become SQL's single-quoted ones; comments become
// a blank. Raises EScriptError for an unknown directive or a wrong number of
// its arguments.
TSqlTemplate BuildSqlTemplate(std::span<const TScriptToken> tokens);

// The SQL and the bound values of a template in a run.
class TSqlRender {
 public:
  explicit TSqlRender(TScriptRun& run) : run_(run) {}
  void Render(const TSqlTemplate& sql);
  void Append(std::string_view text) { Sql += text; }
  void Bind(Variant value);  // appends "?"
  TScriptRun& Run() { return run_; }

  std::string Sql;
  std::vector<Variant> Values;

 private:
  TScriptRun& run_;
};

}  // namespace kuv
