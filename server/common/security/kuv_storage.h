#pragma once
// TkuvStorage: the security storage over the host's user transactions,
// called by remote call with no server address (in process inside the
// server, else through the locator).
#include "server/common/security/kuv_custom_storage.h"

namespace kuv {

class TkuvStorage : public TkuvCustomStorage {
 public:
  // Failures of the transaction raise EkuvRemoteError.
  std::unique_ptr<TkuvRecordset> CallRecordset(const std::string& transaction, TkuvRecordset& params) override;
  // Asynchronous unless synchronous is set; the answer reaches done on the
  // main thread, its failure as the recordset's error text.
  int32_t CallRecordsetAsync(const std::string& transaction, std::unique_ptr<TkuvRecordset> params, bool synchronous,
                             TCallDone done, const IntfPtr<IInterface>& token) override;
};

}  // namespace kuv
