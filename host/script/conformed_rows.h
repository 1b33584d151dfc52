#pragma once
// Rows in the definitions of an interface's result fields, filled from rows
// of other columns: each defined field takes the column of the same name
// (any letter case) converted to the field's type; a field without a column
// is null and columns without a field are dropped.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/script/kept_answer_rows.h"
#include "platform/values/variant.h"

namespace kuv {

class TConformedRows {
 public:
  // Without rows, taking columns of these (distinct) names: rows this
  // thread kept of the method's definitions, or new ones.
  TConformedRows(const std::string& method, const std::vector<std::string>& columns);
  ~TConformedRows();
  TConformedRows(const TConformedRows&) = delete;
  TConformedRows& operator=(const TConformedRows&) = delete;

  // False when the interface defines no result field: the rows would have none.
  bool Defined() const;
  // Each field's column (-1: none), in field order.
  const std::vector<int32_t>& Columns() const { return rows_->Columns(); }
  // Appends a row of the columns' values; a column no field takes is not read.
  void Append(std::span<const Variant> row);
  // The rows, at the first; nothing is left here.
  TScriptRows Take();

 private:
  IntfPtr<TKeptAnswerRows> rows_;
};

// The rows in the definitions of method's result fields; null when the
// interface defines no result field (the rows stay as they are).
TScriptRows ConformToResultDefinitions(TkuvRecordset& rows, const std::string& method);

}  // namespace kuv
