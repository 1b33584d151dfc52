#include "host/result_definitions.h"

#include <vector>

#include "server/common/recordset/recordset.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {

std::unique_ptr<TkuvRecordset> ConformToResultDefinitions(TkuvRecordset& rows, const std::string& method) {
  auto result = std::make_unique<TkuvRecordset>();
  result->SetResultDefinitions(true);
  result->SetDefinitionName(method);
  // An interface that defines no result field leaves the script's columns.
  if (result->FieldCount() == 0) return nullptr;
  std::vector<int32_t> columns;
  for (int32_t i = 0; i < result->FieldCount(); ++i) columns.push_back(rows.FieldIndex(result->FieldDef(i).Name()));
  for (rows.First(); !rows.Eof(); rows.Next()) {
    result->Append();
    for (int32_t i = 0; i < result->FieldCount(); ++i)
      if (int32_t column = columns[static_cast<size_t>(i)]; column >= 0 && !rows.IsNull(column))
        result->SetFieldFromVariant(i, rows.GetValueByIndex(column));
    result->PostNew();
  }
  result->First();
  return result;
}

bool WantsDynamicResult(const TkuvTagBag& tags) { return tags.GetTag(kDynamicResultTag) == "1"; }

}  // namespace kuv
