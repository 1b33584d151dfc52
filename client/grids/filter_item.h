#pragma once
// The column filters of the data grid: per field the checked values, each
// written as the filter compares it, joined by commas, and the recordset of
// the field's distinct values that the column menu lists.
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordset/recordset.h"

namespace kuv {

class TField;

class TFilterItem {
 public:
  explicit TFilterItem(std::string fieldName) : FieldName(std::move(fieldName)) {}
  std::string FieldName;
  std::string Values;
  bool Active = false;
  // Built on demand; freed with the item or when the filters change.
  std::unique_ptr<TkuvRecordset> DistinctValues;
};

// A value as the filter compares it: "NULL" in double quotes for null, TRUE
// or FALSE for a Boolean, else the stored value's text as a literal.
std::string FormatFilterValue(TField& field);
// Values text split at commas outside quotes, each part whole.
std::vector<std::string> SplitFilterValues(const std::string& values);
// One item's clause, " and " included.
std::string FilterClause(const TFilterItem& item);
// Drops the " and " that ends the last clause of text (text shorter than it: all).
void DropTrailingAnd(std::string& text);
// The clauses of the active items in order, less the last " and ".
std::string ColumnFilterExpression(const std::vector<std::unique_ptr<TFilterItem>>& items);

}  // namespace kuv
