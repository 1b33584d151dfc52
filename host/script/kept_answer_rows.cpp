#include "host/script/kept_answer_rows.h"

#include <algorithm>

#include "platform/core/recent_by_key.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/recordset/stream_buffers.h"

namespace kuv {

namespace {

// Definitions a thread keeps rows of.
constexpr size_t kKeptDefinitions = 4;

std::unique_ptr<TkuvRecordset> NewAnswerRecordset(const std::string& definition) {
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetResultDefinitions(true);
  rows->SetDefinitionName(definition);
  return rows;
}

thread_local TRecentByKey<IntfPtr<TKeptAnswerRows>, kKeptDefinitions> tKept;

}  // namespace

TKeptAnswerRows::TKeptAnswerRows(uint64_t generation, const std::string& definition,
                                 const std::vector<std::string>& columnNames)
    : TkuvRecordsetData(NewAnswerRecordset(definition)),
      definition_(definition),
      generation_(generation),
      schema_(Recordset().Schema()),
      fields_(FieldShapes(Recordset())) {
  TakeColumns(columnNames);
}

std::vector<TKeptAnswerRows::TFieldShape> TKeptAnswerRows::FieldShapes(const TkuvRecordset& rows) {
  std::vector<TFieldShape> shapes;
  shapes.reserve(static_cast<size_t>(rows.FieldCount()));
  for (int32_t i = 0; i < rows.FieldCount(); ++i) shapes.push_back({rows.FieldDef(i).Flags, rows.FieldLayout(i)});
  return shapes;
}

void TKeptAnswerRows::TakeColumns(const std::vector<std::string>& columnNames) {
  columns_.clear();
  TkuvRecordset& rows = Recordset();
  for (int32_t i = 0; i < rows.FieldCount(); ++i) {
    const std::string& name = rows.FieldDef(i).Name();
    auto column = std::ranges::find_if(columnNames, [&](const std::string& c) { return AnsiSameText(c, name); });
    columns_.push_back(column == columnNames.end() ? -1 : static_cast<int32_t>(column - columnNames.begin()));
  }
  column_names_ = columnNames;
}

void TKeptAnswerRows::Reuse(const std::vector<std::string>& columnNames) {
  Recordset().Clear();
  if (columnNames != column_names_) TakeColumns(columnNames);
}

bool TKeptAnswerRows::FieldsAsMade() const {
  TkuvRecordset& rows = Recordset();
  if (rows.Schema() != schema_ || schema_ == nullptr || schema_->Count() != rows.FieldCount() ||
      fields_.size() != static_cast<size_t>(rows.FieldCount()))
    return false;
  for (int32_t i = 0; i < rows.FieldCount(); ++i)
    if (!(fields_[static_cast<size_t>(i)] == TFieldShape{rows.FieldDef(i).Flags, rows.FieldLayout(i)})) return false;
  return true;
}

bool TKeptAnswerRows::Reusable() const {
  TkuvRecordset& rows = Recordset();
  return generation_ == InterfaceDefsGeneration() && FieldsAsMade() && rows.DefinitionName() == definition_ &&
         rows.AliasPrefix().empty() && rows.ResultDefinitions() && rows.Flags() == 0 && !rows.ReadOnly() &&
         !rows.HasError() && rows.DataOwner() == nullptr && rows.DependantCount() == 0 && WithinStreamBuffers(rows);
}

IntfPtr<TKeptAnswerRows> AnswerRowsFor(const std::string& definition, const std::vector<std::string>& columnNames) {
  const uint64_t generation = InterfaceDefsGeneration();
  IntfPtr<TKeptAnswerRows> rows = tKept.Take(definition).value_or(nullptr);
  // None kept, or kept before the definitions changed: made anew.
  if (!rows || !rows->Reusable())
    return IntfPtr<TKeptAnswerRows>(new TKeptAnswerRows(generation, definition, columnNames));
  rows->Reuse(columnNames);
  return rows;
}

void KeepAnswerRows(TScriptRows& rows) {
  IntfPtr<TKeptAnswerRows> kept(dynamic_cast<TKeptAnswerRows*>(rows.get()));
  rows = {};
  // Another reference: something else still holds them.
  if (!kept || kept->RefCount() != 1 || !kept->Reusable()) return;
  const std::string definition = kept->Definition();
  tKept.Keep(definition, std::move(kept));
}

}  // namespace kuv
