#pragma once
// The call context the host hands to a method: script commands on data
// sources, the re-entry service for nested calls and the nested call as
// another user.
#include <memory>

#include "host/call_as_user.h"
#include "host/host_calls.h"
#include "host/host_request.h"
#include "server/common/entry/call_as_user.h"
#include "server/common/entry/call_work.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

class THostDataPool : public TInterfacedObject,
                      public IkuvDataPool,
                      public IkuvHostCalls,
                      public IkuvCallAsUser,
                      public IkuvCallWork {
 public:
  explicit THostDataPool(THostRequest& request) : request_(request) {}
  KUV_INTERFACED(THostDataPool, IkuvDataPool, IkuvHostCalls, IkuvCallAsUser, IkuvCallWork)

  IntfPtr<IkuvCommand> Command(const std::string& dataSource) override;
  IntfPtr<IkuvWriteData> NewRowset(const std::string& recordType, IInterface* reserved) override;
  void DatabaseChanged() override {}
  IntfPtr<IkuvData> MetadataObjects(const std::optional<std::string>& universe, const std::string& callText,
                                    const std::optional<std::string>& objectId) override;
  // Applies the stored definition of the table (table_definition.h) in the
  // call's transaction.
  void TableChanged(const std::string& dataSource, const std::string& table) override;
  void SignalEvent(const std::string&) override {}
  void PreparePassThrough(const std::string&) override {}
  // True: from now on the call's own scripts each commit when they end,
  // instead of joining one transaction that commits with the call; so the
  // steps of a long run (the report scheduler's state calls, mail and stored
  // results) outlast a later failure, as its nested calls' do. False: they
  // join the call's transaction again.
  void SetCallOption(bool value) override;
  // Firebird save points in the call's transaction on the default data source.
  void SavePoint(const std::string& name) override;
  void RollbackToSavePoint(const std::string& name) override;

  THostValues CallMethod(const std::string& method, const THostValues& params) override;
  void CallAsUser(const std::string& user, const std::string& group, const std::function<void()>& body) override;
  // Also begins the call's work again after SetCallOption(true).
  void CommitAndContinue(const std::string& dataSource) override;

 private:
  // The default data source's connection, joined to the call's transaction.
  TFirebirdConnection& DefaultConnection();
  THostRequest& request_;
  std::unique_ptr<TCallAsUser> as_user_;  // made at the first call as another user
};

}  // namespace kuv
