#include "host/host_data_pool.h"

#include <regex>

#include "host/call_as_user.h"
#include "host/host.h"
#include "host/host_command.h"
#include "host/metadata_objects.h"
#include "host/table_definition.h"
#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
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

namespace {

// A save point's name goes into the statement: an identifier only.
const std::string& SavePointName(const std::string& name) {
  static const std::regex identifier("[A-Za-z][A-Za-z0-9_$]{0,30}");
  if (!std::regex_match(name, identifier))
    throw Exception(std::string("Nome de ponto de salvamento inválido: "_w) + name);
  return name;
}

}  // namespace

TFirebirdConnection& THostDataPool::DefaultConnection() {
  TFirebirdConnection& connection = request_.Host().DataSources().Connection(request_.DataSource());
  request_.Work().Join(connection);
  return connection;
}

void THostDataPool::SavePoint(const std::string& name) {
  DefaultConnection().ExecuteImmediate("SAVEPOINT " + SavePointName(name));
}

void THostDataPool::RollbackToSavePoint(const std::string& name) {
  DefaultConnection().ExecuteImmediate("ROLLBACK TO SAVEPOINT " + SavePointName(name));
}

void THostDataPool::CommitAndContinue(const std::string& dataSource) {
  TCallWork& work = request_.Work();
  TFirebirdConnection& connection =
      request_.Host().DataSources().Connection(dataSource.empty() ? request_.DataSource() : dataSource);
  work.Begin();
  try {
    work.Commit();
  } catch (...) {
    work.Rollback();
    work.Join(connection);
    throw;
  }
  work.Join(connection);
}

void THostDataPool::SetCallOption(bool value) {
  if (value)
    request_.Work().Stop();
  else
    request_.Work().Begin();
}

THostValues THostDataPool::CallMethod(const std::string& method, const THostValues& params) {
  return request_.Host().CallNested(method, params);
}

void THostDataPool::CallAsUser(const std::string& user, const std::string& group, const std::function<void()>& body) {
  if (!as_user_) as_user_ = std::make_unique<TCallAsUser>(request_);
  as_user_->Call(user, group, body);
}

}  // namespace kuv
