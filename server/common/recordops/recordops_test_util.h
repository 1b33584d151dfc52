#pragma once
// Tests only: recordsets from rows of values and their rows read back.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::test {

inline std::unique_ptr<TkuvRecordset> Table(std::initializer_list<TFieldColumn> fields,
                                            const std::vector<std::vector<Variant>>& rows) {
  std::unique_ptr<TkuvRecordset> recordset = MakeRecordset(fields);
  for (const auto& row : rows) recordset->AppendValues(row);
  recordset->First();
  return recordset;
}

// The field's values in index order as texts ("-" for null).
inline std::vector<std::string> Column(TkuvRecordset& recordset, const std::string& name) {
  std::vector<std::string> values;
  for (recordset.First(); !recordset.Eof(); recordset.Next()) {
    Variant value = recordset.GetValue(name);
    values.push_back(value.IsEmpty() || value.IsNull() ? "-" : value.ToString());
  }
  return values;
}

using Texts = std::vector<std::string>;

// Each record's values of the named fields joined by blanks, in index order.
inline Texts Rows(TkuvRecordset& recordset, std::initializer_list<const char*> names) {
  Texts rows;
  bool first = true;
  for (const char* name : names) {
    const Texts values = Column(recordset, name);
    rows.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) rows[i] += (first ? "" : " ") + values[i];
    first = false;
  }
  return rows;
}

}  // namespace kuv::test
