/*
 * Rewrites a rendered insert so that an integer key it returns but does not set takes the next
 * value of a sequence. FillReturnedKeys scans the text for its table, columns and closing
 * brackets, asks the key column cache about each missing name, and splices the column and value in
 * at the recorded positions. The cache's callback queries the catalog and creates the sequence
 * when it must. ForgetChangedKeyColumns uses the same scanner to see that a statement changes a
 * table, whose remembered answers are then dropped.
 */
#include "host/script/returned_key.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "host/script/key_column_cache.h"
#include "host/script/script_run.h"
#include "host/script/sql_template.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/expr_text.h"

namespace kuv {

namespace {

// Where the parts of "insert into T (columns) values (values)" stand in the text.
struct TInsertShape {
  std::string Table;
  std::vector<std::string> Columns;  // upper case
  // Both positions index the scanned text, so an insertion into that text makes them stale.
  size_t ColumnsClose = 0;           // the ")" of the column list
  size_t ValuesClose = 0;            // the ")" of the value list
};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Reads forward through one statement. Name and Word consume what they read even when it does not
// match, so a scanner serves for one call of ChangedTable or Scan.
class TStatementScanner {
 public:
  explicit TStatementScanner(const std::string& sql) : sql_(sql) {}

  // The table whose definition the statement changes: "create [global
  // temporary] table T", "recreate table T", "alter table T", "drop table T";
  // empty for any other statement.
  std::string ChangedTable() {
    const std::string verb = Name();
    if (SameTextAscii(verb, "create")) {
      const std::string word = Name();
      const bool temporary = SameTextAscii(word, "global");
      // After "global" two more words must follow; otherwise the word already read must itself be
      // "table". "create index I" therefore gives an empty name.
      if (temporary ? !(Word("temporary") && Word("table")) : !SameTextAscii(word, "table")) return {};
    } else if (!(SameTextAscii(verb, "recreate") || SameTextAscii(verb, "alter") || SameTextAscii(verb, "drop")) ||
               !Word("table")) {
      return {};
    }
    return UpperCaseAscii(Name());
  }

  std::optional<TInsertShape> Scan() {
    TInsertShape shape;
    if (!Word("insert") || !Word("into")) return std::nullopt;
    shape.Table = UpperCaseAscii(Name());
    // A quote is no name character, so a quoted table name reads as empty and the insert is left
    // as it is.
    if (shape.Table.empty() || !Symbol('(')) return std::nullopt;
    const size_t columnsOpen = at_;
    shape.ColumnsClose = Close();
    if (shape.ColumnsClose == std::string::npos) return std::nullopt;
    // "A, B" gives A and B. An empty list skips the loop and gives no column, while a list holding
    // just a blank gives one empty name.
    for (size_t from = columnsOpen; from < shape.ColumnsClose;) {
      size_t comma = sql_.find(',', from);
      if (comma == std::string::npos || comma > shape.ColumnsClose) comma = shape.ColumnsClose;
      shape.Columns.push_back(UpperCaseAscii(TrimBlanks(std::string_view(sql_).substr(from, comma - from))));
      from = comma + 1;
    }
    at_ = shape.ColumnsClose + 1;
    if (!Word("values") || !Symbol('(')) return std::nullopt;
    shape.ValuesClose = Close();
    if (shape.ValuesClose == std::string::npos) return std::nullopt;
    at_ = shape.ValuesClose + 1;
    SkipBlanks();
    // Text after the value list, such as a further clause, means the shape is not the plain one
    // that can be extended.
    if (at_ != sql_.size()) return std::nullopt;
    return shape;
  }

 private:
  void SkipBlanks() {
    while (at_ < sql_.size() && (sql_[at_] == ' ' || sql_[at_] == '\t' || sql_[at_] == '\r' || sql_[at_] == '\n'))
      ++at_;
  }
  std::string Name() {
    SkipBlanks();
    const size_t from = at_;
    while (at_ < sql_.size() && IsNameChar(sql_[at_])) ++at_;
    return sql_.substr(from, at_ - from);
  }
  bool Word(std::string_view word) { return SameTextAscii(Name(), word); }
  bool Symbol(char c) {
    SkipBlanks();
    if (at_ >= sql_.size() || sql_[at_] != c) return false;
    ++at_;
    return true;
  }
  // From just inside a "(": the index of its ")", texts in quotes skipped; npos when none.
  size_t Close() {
    // The opening bracket is already consumed, hence 1. In "lower(A), 2)" the depth goes 2, 1, 0,
    // and the last bracket is the answer.
    int depth = 1;
    for (size_t i = at_; i < sql_.size(); ++i) {
      const char c = sql_[i];
      if (c == '\'' || c == '"') {
        // A doubled quote needs no case of its own: 'D''agua' is skipped as two quoted texts side
        // by side.
        i = sql_.find(c, i + 1);
        if (i == std::string::npos) return i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return i;
      }
    }
    return std::string::npos;
  }
  const std::string& sql_;
  size_t at_ = 0;
};

// Gives a row when the column has no identity, no default of its own or of its domain, and a scale
// of zero, a null scale counting as zero.
constexpr const char* kPlainIntegerColumn =
    "select 1 from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? and rf.rdb$field_name = ? and rf.rdb$identity_type is null "
    "and rf.rdb$default_source is null and f.rdb$default_source is null "
    "and f.rdb$field_type in (7, 8, 16) and coalesce(f.rdb$field_scale, 0) = 0";
constexpr const char* kSequenceExists = "select 1 from rdb$generators where rdb$generator_name = ?";

// Atomic because scripts run on several worker threads at once.
std::atomic<int64_t> catalogQueries{0};

bool HasRow(TScriptRun& run, const char* sql, const std::vector<Variant>& values) {
  ++catalogQueries;
  bool found = false;
  // The assignment makes found true and the negation makes the callback return false.
  run.Statement(sql).Run(values, [&](std::vector<Variant>&) { return !(found = true); });
  return found;
}

// Creates the sequence when it is missing, started at the table's largest key.
void EnsureSequence(TScriptRun& run, const std::string& table, const std::string& column, const std::string& name) {
  if (HasRow(run, kSequenceExists, {Variant(name)})) return;
  try {
    run.Db().ExecuteApart("create sequence " + name);
  } catch (const Exception&) {
    if (HasRow(run, kSequenceExists, {Variant(name)})) return;  // another call made it first
    // Reached when the creation failed and the sequence still does not exist, so the failure is a
    // real one.
    throw;
  }
  int64_t largest = 0;
  run.Statement("select coalesce(max(" + column + "), 0) from " + table).Run({}, [&](std::vector<Variant>& row) {
    largest = row[0].ToInt64();
    return false;
  });
  // An empty table gives 0 through coalesce and leaves the sequence as created; a largest key of 5
  // gives "restart with 5".
  if (largest > 0) run.Db().ExecuteApart("alter sequence " + name + " restart with " + std::to_string(largest));
}

}  // namespace

// Both names are put in upper case, so each spelling leads to the same sequence. A change to the
// hash would give tables new names and leave their present sequences behind.
std::string KeySequenceName(const std::string& table, const std::string& column) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : UpperCaseAscii(table) + "." + UpperCaseAscii(column)) {
    // Without the cast a byte above 127 could be sign-extended and change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "KUV$KEY_";
  // Shifts run 60, 56 and so on to 0: sixteen digits with leading zeros kept, 24 characters with
  // the prefix.
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15];
  return name;
}

void FillReturnedKeys(TSqlRender& out, const std::vector<std::string>& returned) {
  std::optional<TInsertShape> shape = TStatementScanner(out.Sql).Scan();
  if (!shape) return;
  for (const std::string& name : returned) {
    const std::string column = UpperCaseAscii(name);
    // The name is written into the SQL text, not bound, so one that is empty or holds other
    // characters is skipped.
    if (column.empty() || !std::all_of(column.begin(), column.end(), IsNameChar)) continue;
    if (std::find(shape->Columns.begin(), shape->Columns.end(), column) != shape->Columns.end()) continue;
    const std::string sequence = KeySequenceName(shape->Table, column);
    TScriptRun& run = out.Run();
    // The answer is kept only once the sequence exists.
    if (!TKeyColumnCache::Instance().NeedsSequence(run.Db().Location(), shape->Table, column, [&] {
          if (!HasRow(run, kPlainIntegerColumn, {Variant(shape->Table), Variant(column)})) return false;
          EnsureSequence(run, shape->Table, column, sequence);
          return true;
        }))
      continue;
    // The two empty forms, "()" and "( )", take no comma before the first entry.
    const bool first = shape->Columns.empty() || (shape->Columns.size() == 1 && shape->Columns[0].empty());
    // The later position goes first, since inserting at ColumnsClose would shift ValuesClose. In
    // "insert into T (A) values (1)" the brackets stand at 16 and 27; the result reads "(A,K)
    // values (1,next value for ...)".
    out.Sql.insert(shape->ValuesClose, std::string(first ? "" : ",") + "next value for " + sequence);
    out.Sql.insert(shape->ColumnsClose, std::string(first ? "" : ",") + column);
    // The positions have moved, and the fresh scan also lists the added column, so a name returned
    // twice is added once.
    shape = TStatementScanner(out.Sql).Scan();
  }
}

void ForgetChangedKeyColumns(const TFirebirdConnection& db, const std::string& sql) {
  // The name comes back in upper case, as FillReturnedKeys passes it to the cache, so both address
  // the same entry.
  const std::string table = TStatementScanner(sql).ChangedTable();
  if (!table.empty()) TKeyColumnCache::Instance().Forget(db.Location(), table);
}

int64_t KeyCatalogQueries() { return catalogQueries; }

}  // namespace kuv
