#include "host/script/sql_statement.h"

#include <algorithm>
#include <memory>

#include "host/script/conformed_rows.h"
#include "host/script/returned_key.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/distinct_column_names.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/field_kind.h"

namespace kuv {

namespace {

// The rows with a nested rowset column per "#rowset(" of the select: its
// inner select run once per row, with the row current under the label.
TScriptRows WithNestedRowsets(TScriptRun& run, const std::string& label, const TScriptRows& rows,
                              const TSqlTemplate& sql) {
  std::vector<const TSqlPart*> nested;
  for (const TSqlPart& part : sql.Parts)
    if (part.Kind == TSqlPart::TKind::Rowset) nested.push_back(&part);
  if (nested.empty()) return rows;
  std::vector<TScriptColumn> columns;
  for (int32_t f = 0; f < rows->FieldCount(); ++f)
    columns.push_back({rows->FieldName(f), rows->FieldType(f), rows->FieldSize(f), rows->Recordset().FieldDef(f).Decimals()});
  for (const TSqlPart* part : nested) columns.push_back({part->Text, kNestedRowsType, 0});
  TScriptRows filled = NewScriptRows(columns);
  TkuvRecordset& outer = rows->Recordset();
  std::vector<Variant> values(columns.size());
  for (int32_t row = 0; row < outer.RecordCount(); ++row) {
    if (!label.empty()) run.SetCursor(label, {rows, row});
    outer.GoTo(row);
    for (int32_t f = 0; f < outer.FieldCount(); ++f) values[static_cast<size_t>(f)] = outer.GetValueByIndex(f);
    size_t at = static_cast<size_t>(outer.FieldCount());
    for (const TSqlPart* part : nested) {
      TScriptRows inner = RunStatements(*part->Script, run);
      values[at++] = RowsValue(inner ? inner : NewScriptRows({}));
    }
    filled->Recordset().AppendValues(values);
  }
  return filled;
}

std::vector<TScriptColumn> ScriptColumns(const std::vector<TDbColumn>& columns) {
  std::vector<TScriptColumn> script;
  script.reserve(columns.size());
  for (const TDbColumn& c : columns) script.push_back({c.Name, c.Type.Type, c.Type.Size, c.Type.Decimals});
  return script;
}

std::vector<std::string> ColumnNames(const std::vector<TScriptColumn>& columns) {
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const TScriptColumn& c : columns) names.push_back(c.Name);
  return DistinctColumnNames(names);  // as NewScriptRows names the fields
}

// The values of a statement's columns as fields of the script's rows hold
// them (a timestamp to the millisecond, a 64-bit integer as a double): what
// the answer's fields would take from those rows; with the columns' names
// as the rows name their fields (columns named alike apart).
class TColumnForms {
 public:
  explicit TColumnForms(const std::vector<TDbColumn>& columns)
      : columns_(ScriptColumns(columns)), names_(ColumnNames(columns_)) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      TKUVSymbolDef& def = defs_.AddSymbol(names_[i]);
      SetColumnType(def, columns_[i]);
      layouts_.push_back(FieldLayoutOf(def));
    }
  }
  bool Of(const std::vector<TDbColumn>& columns) const {
    return std::ranges::equal(columns_, columns, [](const TScriptColumn& a, const TDbColumn& b) {
      return a.Type == b.Type.Type && a.Size == b.Type.Size && a.Decimals == b.Type.Decimals && a.Name == b.Name;
    });
  }
  const std::vector<std::string>& Names() const { return names_; }
  void Apply(size_t column, Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return;
    bytes_.clear();
    WriteFieldValue(defs_.GetItem(static_cast<int>(column)), layouts_[column], value, false, bytes_);
    value = StoredBytesToVariant(layouts_[column], bytes_);
  }

 private:
  std::vector<TScriptColumn> columns_;
  std::vector<std::string> names_;
  TKUVSymbolDefs defs_;
  std::vector<TFieldLayout> layouts_;
  std::string bytes_;
};

// The forms of columns this thread's answers had lately, the latest last: a
// transaction answers again and again with the same columns, whose forms
// and names are then not made again.
std::shared_ptr<TColumnForms> FormsOf(const std::vector<TDbColumn>& columns) {
  constexpr size_t kKept = 16;
  thread_local std::vector<std::shared_ptr<TColumnForms>> kept;
  auto it = std::ranges::find_if(kept, [&](const auto& forms) { return forms->Of(columns); });
  std::shared_ptr<TColumnForms> forms = it != kept.end() ? *it : std::make_shared<TColumnForms>(columns);
  if (it != kept.end()) kept.erase(it);
  else if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back(forms);
  return forms;
}

// The answer's rows made straight in its definitions, not made as the
// script's rows first and then copied into them.
TScriptRows AnswerRows(TScriptRun& run, TFirebirdStatement& statement, const std::vector<Variant>& values,
                       TColumnForms& forms, TConformedRows& answer) {
  statement.Run(values, [&](std::vector<Variant>& row) {
    run.CheckCancelled();
    for (int32_t column : answer.Columns())
      if (column >= 0) forms.Apply(static_cast<size_t>(column), row[static_cast<size_t>(column)]);
    answer.Append(row);
    return true;
  });
  return answer.Take();
}

}  // namespace

TScriptRows QueryRows(TScriptRun& run, const std::string& sql, const std::vector<Variant>& values,
                      const std::string& answerDefinition) {
  TFirebirdStatement& statement = run.Statement(sql);
  if (statement.Columns().empty()) {
    statement.Run(values, {});
    return {};
  }
  if (!answerDefinition.empty()) {
    std::shared_ptr<TColumnForms> forms = FormsOf(statement.Columns());
    TConformedRows answer(answerDefinition, forms->Names());
    if (answer.Defined()) return AnswerRows(run, statement, values, *forms, answer);
  }
  TScriptRows rows = NewScriptRows(ScriptColumns(statement.Columns()));
  TkuvRecordset& recordset = rows->Recordset();
  statement.Run(values, [&](std::vector<Variant>& row) {
    run.CheckCancelled();
    recordset.AppendValues(row);
    return true;
  });
  return rows;
}

bool TSqlStatement::OnlyReads() const {
  if (sql_.Parts.empty() || sql_.Parts.front().Kind != TSqlPart::TKind::Text) return false;
  const std::string& text = sql_.Parts.front().Text;
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || !AnsiSameText(text.substr(start, 6), "select")) return false;
  return std::ranges::all_of(sql_.Parts, [](const TSqlPart& part) {
    return part.Kind != TSqlPart::TKind::Rowset || ScriptOnlyReads(*part.Script);
  });
}

TScriptRows TSqlStatement::Execute(TScriptRun& run) const {
  TSqlRender render(run);
  render.Render(sql_);
  const bool answers = run.AnswerStatement() == this && std::ranges::none_of(sql_.Parts, [](const TSqlPart& part) {
    return part.Kind == TSqlPart::TKind::Rowset;
  });
  TScriptRows rows =
      QueryRows(run, render.Sql, render.Values, answers ? run.Environment().AnswerDefinition : std::string());
  ForgetChangedKeyColumns(run.Db(), render.Sql);
  if (rows) rows = WithNestedRowsets(run, label_, rows, sql_);
  if (rows) run.Publish(label_, rows);
  return rows;
}

}  // namespace kuv
