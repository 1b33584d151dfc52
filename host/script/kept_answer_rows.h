#pragma once
// Answer rows in an interface's result definitions, kept by the thread that
// answered with them for its next answer of the same definition: making a
// recordset's fields from the interface's definitions, and freeing them,
// costs a one-row call more than filling the rows. Rows are kept only when
// nothing else holds them and they still have the fields they were made
// with; they are emptied when taken again, and never taken once the
// interface's definitions have changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/script/script_rows.h"
#include "server/common/recordset/field_kind.h"

namespace kuv {

class TKeptAnswerRows : public TkuvRecordsetData {
 public:
  // Empty rows in definition's result definitions, filled from columns of
  // these names; generation: the interfaces' definitions' generation read
  // before (rows made while the definitions change are not taken again).
  TKeptAnswerRows(uint64_t generation, const std::string& definition, const std::vector<std::string>& columnNames);

  const std::string& Definition() const { return definition_; }
  // Each field's column (-1: none), in field order.
  const std::vector<int32_t>& Columns() const { return columns_; }
  // The rows emptied, to be filled from columns of these names.
  void Reuse(const std::vector<std::string>& columnNames);
  // Whether the rows are still current and as they were made, so that
  // emptying them gives what making them anew would.
  bool Reusable() const;

 private:
  // What of a field's definition a change to the rows' fields (a field
  // added, or merged into one of the same name) shows in.
  struct TFieldShape {
    uint16_t Flags;
    TFieldLayout Layout;
    bool operator==(const TFieldShape& other) const {
      return Flags == other.Flags && Layout.Kind == other.Layout.Kind && Layout.Letter == other.Layout.Letter &&
             Layout.StorageSize == other.Layout.StorageSize;
    }
  };
  static std::vector<TFieldShape> FieldShapes(const TkuvRecordset& rows);
  // The same schema, its fields of the same shapes as when made.
  bool FieldsAsMade() const;
  void TakeColumns(const std::vector<std::string>& columnNames);

  std::string definition_;
  uint64_t generation_;  // of the interfaces' definitions the rows were made in
  const TKUVSymbolDefs* schema_;
  std::vector<TFieldShape> fields_;  // as made
  std::vector<std::string> column_names_;
  std::vector<int32_t> columns_;
};

// This thread's kept rows of the definition, emptied, to be filled from
// columns of these names; else new rows.
IntfPtr<TKeptAnswerRows> AnswerRowsFor(const std::string& definition, const std::vector<std::string>& columnNames);
// Keeps the rows for this thread's next answer of their definition when
// they are kept answer rows, nothing else holds them, and they are
// reusable; otherwise they are let go. rows is left null.
void KeepAnswerRows(TScriptRows& rows);

}  // namespace kuv
