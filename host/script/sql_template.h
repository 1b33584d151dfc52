#pragma once
// The SQL of one statement as parsed: plain text, references to parameters
// and fields (":NAME", ":NAME.FIELD") and inline directives ("#if(", ...).
// Rendering it for a run gives the statement Firebird prepares, with a "?"
// for every reference and the values to bind in the same order: values are
// never pasted into the SQL.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/script/script_lexer.h"
#include "host/script/script_statement.h"
#include "platform/values/variant.h"

namespace kuv {

class TScriptRun;
struct TSqlTemplate;

// A "#rowset({SCRIPT})" in a select list renders as nothing (the comma that
// joined it to the list goes with it); the statement runs SCRIPT (a compiled
// query's whole script, or one "select:LABEL ...") once per row of its own
// result, ":OUTER.FIELD" reading the outer row, and adds SCRIPT's rows as the
// nested rowset column named by the label of SCRIPT's last labelled statement.
//
// The names of compiled multidimensional queries:
// - "#replace(NAME)": a work table's physical name, "(" + a view's select +
//   ")", or else the parameter NAME bound: "(?)", or "(?,?,...)" with one "?"
//   per item of a list (an array value, or a rowset: its first field's value
//   in each row, as a list prompt's values travel; "(?)" bound to null for
//   none);
// - "#replacet(NAME)" and "#replacet(:NAME)": the parameter bound ("?");
// - "#select(P, k1:{SQL}, k2:{SQL}, ...)": the SQL of the branch whose key is
//   the value of parameter P as text ("0" when it is null).
// - "#makelist(SET, FIELD)": "(?,?,...)" binding FIELD of every row of the
//   result set or rowset parameter SET ("(?)" bound to null for no rows:
//   "IN" then matches nothing).
// - "#translate(EXPR, KEY: VALUE, ..., else: VALUE)": "CASE EXPR WHEN KEY
//   THEN VALUE ... ELSE VALUE END". A quoted key or value is bound as a text
//   ("CAST(? AS VARCHAR(255))"), anything else is script text; when every
//   key is quoted the codes compare with the text of EXPR's value ("CASE
//   CAST(EXPR AS VARCHAR(255)) ..."). Without "else:" a value not listed
//   gives null.
// "[ SQL ]" is an optional clause: it is written (without its brackets) only
// when every parameter it names (":NAME") has a value (neither null nor an
// empty text).
// "#view(SELECT) ALIAS" is written "(SELECT) ALIAS", and "#viewname()" in the
// same statement ALIAS; a "select:LABEL" inside a statement (after "union
// all", "#view(", "insert into ... (...)") drops its label.
// The mark of the "else:" branch of a "#translate".
inline constexpr const char* kElseKey = "else";

struct TSqlPart {
  enum class TKind {
    Text, Reference, Macro, Rowset, Replace, ReplaceValue, Choice, MakeList, Optional, Translate,
    BoundText  // a quoted key or value of "#translate": Text bound as a text
  };
  TKind Kind = TKind::Text;
  std::string Text;                // Text: SQL; Reference, Replace, ReplaceValue, Choice: the name;
                                   // Macro: the directive's name; Rowset: LABEL; BoundText: the text
  std::string Field;               // Reference: the field, empty for a parameter; MakeList: the field
  std::vector<TSqlTemplate> Args;  // Macro: its arguments; Choice: the branches; Optional: the clause;
                                   // Translate: the expression, then each branch's key and value
  std::vector<std::string> Keys;   // Choice: the branches' keys; Translate: kElseKey for the else
                                   // branch (whose key is empty), else empty
  std::shared_ptr<const TScript> Script;  // Rowset: SCRIPT
};

struct TSqlTemplate {
  std::vector<TSqlPart> Parts;
};

// Builds the template of a run of tokens. Double-quoted strings (the script
// language's text literals) become SQL's single-quoted ones; comments become
// a blank. Raises EScriptError for an unknown directive or a wrong number of
// its arguments.
TSqlTemplate BuildSqlTemplate(std::span<const TScriptToken> tokens);

// The names the template's "#replace(", "#replacet(" and "#select(" read,
// and those its nested rowsets' scripts define and read.
void CollectReplacedNames(const TSqlTemplate& sql, TScriptNames& names);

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
  void BindValue(Variant value);  // a rowset as its saved text
  Variant KnownParam(const std::string& name) const;       // raises for a name that is no parameter
  void RenderReplace(const std::string& name);
  void RenderChoice(const TSqlPart& choice);
  void RenderMakeList(const TSqlPart& list);
  // "?,?,..." binding the field of every row; one null for no rows.
  void BindColumn(TkuvRecordset& rows, int32_t field);
  void RenderTranslate(const TSqlPart& translate);
  bool HasEveryParam(const TSqlTemplate& clause) const;
  std::vector<const TSqlTemplate*> views_;  // being written, innermost last
  TScriptRun& run_;
};

}  // namespace kuv
