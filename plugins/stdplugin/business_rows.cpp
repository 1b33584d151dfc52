/*
 * Turns a remote call's recordset into rows that own their field names and values, then looks
 * values up by name with a linear scan.
 */
#include "plugins/stdplugin/business_rows.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

const Variant& TSPRow::Value(const std::string& field) const {
  // With duplicate names the first added wins; the returned reference lives no longer than the
  // row.
  for (const auto& [name, value] : fields_)
    if (SameTextAscii(name, field)) return value;
  throw Exception("Field '" + field + "' not found");
}

TSPRows KuvCallRows(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values) {
  std::unique_ptr<TkuvClientRecordset> result = KuvCall(method, names, values);
  TSPRows rows;
  // An empty recordset gives no rows.
  const int32_t fields = result->FieldCount();
  for (result->First(); !result->Eof(); result->Next()) {
    TSPRow& row = rows.emplace_back();
    for (int32_t i = 0; i < fields; ++i) row.Add(result->FieldDef(i).Name(), result->GetValueByIndex(i));
  }
  return rows;
}

}  // namespace kuv
