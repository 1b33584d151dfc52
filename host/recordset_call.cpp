#include "host/recordset_call.h"

#include "host/host.h"
#include "server/common/objects/istream_stream_adapter.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

THostValues ValuesOfParams(TkuvRecordset& params) {
  THostValues values;
  IntfPtr<TkuvRecordsetData> rows(new TkuvRecordsetData(params));
  rows->First();
  if (rows->Eof()) return values;
  for (int32_t i = 0; i < rows->FieldCount(); ++i) values.emplace_back(rows->FieldName(i), rows->ValueByIndex(i));
  return values;
}

TRecordsetCallResult RunForRecordsets(THostRequest& request) {
  TRecordsetCallResult answer;
  try {
    IntfPtr<THostOutput> output = request.Host().Run(request);
    IntfPtr<IkuvData> rows = output->ResultRows();
    answer.Kind = rows ? 1 : 3;
    TScriptRows saved = rows ? RowsOfData(rows.get()) : NewScriptRows({});
    answer.Bytes = saved->Recordset().SaveToString();
  } catch (const std::exception& e) {
    answer.Kind = 2;
    answer.Bytes = e.what();
  }
  return answer;
}

TRecordsetCallResult CallWithRecordsets(THostRequest& outer, const std::string& method, IStream* params) {
  try {
    TkuvRecordset recordset;
    if (params) {
      std::unique_ptr<TStream> in = IStreamToStream(IntfPtr<IStream>(params));
      in->SetPosition(0);
      recordset.LoadFromStream(*in, true);
    }
    THostRequest request(outer, method, ValuesOfParams(recordset));
    request.SetTags(recordset.Tags());
    std::string ds = recordset.Tags().GetTag(kDefaultDataSourceTag);
    if (!ds.empty()) request.SetDataSource(ds);
    return RunForRecordsets(request);
  } catch (const std::exception& e) {
    return {2, e.what()};
  }
}

}  // namespace kuv
