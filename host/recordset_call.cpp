#include "host/recordset_call.h"

#include "host/host.h"
#include "server/common/defs/field_type.h"
#include "server/common/objects/istream_stream_adapter.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

namespace {
// A parameter's value as methods read it: a text without a size (what a
// client that knows no description of the method sends for every text) is
// the text it holds, as a sized one is; blobs stay streams and nested
// records rowsets.
Variant ParamValueOf(TkuvRecordsetData& rows, TkuvRecordset& params, int32_t field) {
  if (params.FieldDef(field).DataType() != kTypeText || params.IsNull(field)) return rows.ValueByIndex(field);
  return params.GetValueByIndex(field);
}

// The fields of the first record, or of every record.
std::vector<THostValues> RecordsOfParams(TkuvRecordset& params, bool firstOnly) {
  std::vector<THostValues> records;
  IntfPtr<TkuvRecordsetData> rows(new TkuvRecordsetData(params));
  for (rows->First(); !rows->Eof() && !(firstOnly && !records.empty()); rows->Next()) {
    THostValues& values = records.emplace_back();
    for (int32_t i = 0; i < rows->FieldCount(); ++i) values.emplace_back(rows->FieldName(i), ParamValueOf(*rows, params, i));
  }
  return records;
}
}  // namespace

THostValues ValuesOfParams(TkuvRecordset& params) {
  std::vector<THostValues> records = RecordsOfParams(params, true);
  return records.empty() ? THostValues{} : std::move(records.front());
}

void TakeParams(THostRequest& request, TkuvRecordset& params) {
  std::vector<THostValues> records = RecordsOfParams(params, false);
  if (!records.empty()) {
    request.SetParams(std::move(records.front()));
    request.SetLaterRecords({std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end())});
  }
  request.SetTags(params.Tags());
  std::string ds = params.Tags().GetTag(kDefaultDataSourceTag);
  if (!ds.empty()) request.SetDataSource(ds);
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
    THostRequest request(outer, method, {});
    TakeParams(request, recordset);
    return RunForRecordsets(request);
  } catch (const std::exception& e) {
    return {2, e.what()};
  }
}

}  // namespace kuv
