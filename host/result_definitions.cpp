#include "host/result_definitions.h"

#include <vector>

#include "host/host_output.h"
#include "host/host_request.h"
#include "host/script/script_rows.h"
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

void ConformTransactionOutput(const THostRequest& request, THostOutput& output) {
  if (WantsDynamicResult(request.Tags())) return;
  IntfPtr<IkuvData> rows = output.ResultRows();
  if (!rows) return;
  if (std::unique_ptr<TkuvRecordset> conformed = ConformToResultDefinitions(RowsOfData(rows.get())->Recordset(), request.Method()))
    output.SetResult(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(conformed))).get());
}

}  // namespace kuv
