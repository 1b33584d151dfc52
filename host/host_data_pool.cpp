#include "host/host_data_pool.h"

#include "host/host.h"
#include "host/host_command.h"
#include "host/metadata_objects.h"
#include "host/table_definition.h"
#include "platform/os/program_path.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

IntfPtr<IkuvCommand> THostDataPool::Command(const std::string& dataSource) {
  request_.Host().DataSources().Settings().Get(dataSource);  // an unknown name fails here, not at the first run
  return IntfPtr<IkuvCommand>(new THostCommand(request_, dataSource));
}

IntfPtr<IkuvWriteData> THostDataPool::NewRowset(const std::string& recordType, IInterface*) {
  // The record type is an interface whose result fields become the rowset's fields.
  auto rows = std::make_unique<TkuvRecordset>(std::string(), true, 0, recordType);
  return IntfPtr<IkuvWriteData>(new TkuvRecordsetData(std::move(rows)));
}

IntfPtr<IkuvData> THostDataPool::MetadataObjects(const std::optional<std::string>& universe, const std::string& callText,
                                                 const std::optional<std::string>& objectId) {
  return MetadataObjectRows(ProgramFolder() + "mdmeta/", universe, callText, objectId);
}

void THostDataPool::TableChanged(const std::string& dataSource, const std::string& table) {
  TFirebirdConnection& connection = request_.Host().DataSources().Connection(dataSource);
  request_.Work().Join(connection);
  TTransactionScope change(connection);
  ApplyTableDefinition(connection, table);
  change.Commit();
}

THostValues THostDataPool::CallMethod(const std::string& method, const THostValues& params) {
  return request_.Host().CallNested(method, params);
}

}  // namespace kuv
