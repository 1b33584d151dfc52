#include "host/script/sql_statement.h"

#include <algorithm>

#include "host/script/returned_key.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"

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

}  // namespace

TScriptRows QueryRows(TScriptRun& run, const std::string& sql, const std::vector<Variant>& values) {
  TFirebirdStatement& statement = run.Statement(sql);
  if (statement.Columns().empty()) {
    statement.Run(values, {});
    return {};
  }
  std::vector<TScriptColumn> columns;
  for (const TDbColumn& c : statement.Columns()) columns.push_back({c.Name, c.Type.Type, c.Type.Size, c.Type.Decimals});
  TScriptRows rows = NewScriptRows(columns);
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
  TScriptRows rows = QueryRows(run, render.Sql, render.Values);
  ForgetChangedKeyColumns(run.Db(), render.Sql);
  if (rows) rows = WithNestedRowsets(run, label_, rows, sql_);
  if (rows) run.Publish(label_, rows);
  return rows;
}

}  // namespace kuv
