/*
 * Resolves the names a script uses to cursors and reads fields through them. A name is sought
 * among the stored cursors first and then among the parameters, so a published label hides a
 * parameter of the same name. The cursor's Row, not the recordset's own position, says where a set
 * stands: each read moves the shared recordset there first.
 */
#include "host/script/script_run.h"

#include "host/script/script_errors.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

void TScriptRun::CheckCancelled() const {
  if (environment_.Cancel != nullptr && environment_.Cancel->Cancelled()) throw EScriptCancelled();
}

Variant TScriptRun::ParamValue(const std::string& name) const {
  return FindScriptParam(environment_, name).value_or(Variant::Null());
}

std::optional<TScriptCursor> TScriptRun::FindCursor(const std::string& name) {
  std::string key = AnsiUpperCase(name);
  auto it = cursors_.find(key);
  if (it != cursors_.end()) return it->second;
  TScriptRows rows = ExpectedRows(ParamValue(name));
  if (!rows) return std::nullopt;
  // Stored at row 0, so later lookups keep the row reached and don't read a saved text again.
  return cursors_[key] = TScriptCursor{rows, 0};
}

TScriptCursor& TScriptRun::Cursor(const std::string& name) {
  // The lookup also stores a parameter's rows, so the key exists below and no empty cursor is
  // inserted.
  if (!FindCursor(name)) throw Exception(std::string("Conjunto de registros não encontrado: "_w) + name);
  return cursors_[AnsiUpperCase(name)];
}

void TScriptRun::SetCursor(const std::string& name, TScriptCursor cursor) {
  cursors_[AnsiUpperCase(name)] = std::move(cursor);
}

// A parameter of that name becomes visible again, from its first row.
void TScriptRun::RemoveCursor(const std::string& name) { cursors_.erase(AnsiUpperCase(name)); }

namespace {
// The cursor's recordset positioned on its row; false past the last row.
bool OnRow(const TScriptCursor& cursor, TkuvRecordset*& recordset) {
  // Set even when the result is false, since callers still look up the field. With 3 records, rows
  // 0 to 2 succeed and 3 fails.
  recordset = &cursor.Rows->Recordset();
  if (cursor.Row >= recordset->RecordCount()) return false;
  recordset->GoTo(cursor.Row);
  return true;
}

int32_t FieldIndexOrRaise(TkuvRecordset& recordset, const std::string& name, const std::string& field) {
  int32_t index = recordset.FieldIndex(field);
  if (index < 0) throw Exception(std::string("Campo "_w) + field + std::string(" não encontrado em "_w) + name);
  return index;
}
}  // namespace

Variant CurrentField(const TScriptCursor& cursor, const std::string& name, const std::string& field) {
  TkuvRecordset* recordset;
  bool onRow = OnRow(cursor, recordset);
  // Checked before onRow matters, so an unknown field raises even on an empty set.
  int32_t index = FieldIndexOrRaise(*recordset, name, field);
  return onRow ? recordset->GetValueByIndex(index) : Variant::Null();
}

TScriptRows NestedRows(const TScriptCursor& cursor, const std::string& name, const std::string& field) {
  TkuvRecordset* recordset;
  bool onRow = OnRow(cursor, recordset);
  int32_t index = FieldIndexOrRaise(*recordset, name, field);
  if (!onRow) return NewScriptRows({});
  if (cursor.Rows->IsNestedRowset(index)) return TScriptRows(new TkuvRecordsetData(recordset->GetNestedRecordset(field)));
  if (recordset->IsNull(index)) return NewScriptRows({});
  throw Exception(std::string("O campo "_w) + field + std::string(" não é um conjunto de registros"_w));
}

Variant TScriptRun::FieldValue(const std::string& name, const std::string& field) {
  return CurrentField(Cursor(name), name, field);
}

void TScriptRun::Publish(const std::string& label, const TScriptRows& rows) {
  if (!label.empty()) SetCursor(label, {rows, 0});
  if (AnsiSameText(label, "MAIN")) main_ = rows;
}

TFirebirdStatement& TScriptRun::Statement(const std::string& sql) {
  // Keyed by the exact text. If preparing throws, the entry stays null and the next call tries
  // again.
  auto& statement = statements_[sql];
  if (!statement) statement = std::make_unique<TFirebirdStatement>(db_, sql);
  return *statement;
}

}  // namespace kuv
