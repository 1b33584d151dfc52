/*
 * Runs security transactions as remote calls, either waiting for the answering recordset or
 * handing the answer to a callback through a call object. The second path configures the object
 * completely before Execute, then decides who owns it by whether a call is still pending.
 */
#include "server/common/security/kuv_storage.h"

#include "server/common/remote/call_async_recordset.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

std::unique_ptr<TkuvRecordset> TkuvStorage::CallRecordset(const std::string& transaction, TkuvRecordset& params) {
  return KuvCallWith(transaction, params);
}

int32_t TkuvStorage::CallRecordsetAsync(const std::string& transaction, std::unique_ptr<TkuvRecordset> params,
                                        bool synchronous, TCallDone done, const IntfPtr<IInterface>& token) {
  auto call = std::make_unique<TkuvCallAsyncRecordset>();
  call->SetRaiseErrors(false);
  call->SetEagerBlobs(true);
  call->SetDefinitionName(transaction);
  if (!synchronous) call->SetOption(1);
  call->SetFreeAfterDelivery(true);
  call->SetToken(token);
  // done is moved into the handler because the answer may come after this method has returned.
  call->SetOnCallDone([done = std::move(done)](TkuvRecordset&, TkuvCallAsyncRecordset& sender,
                                               const IntfPtr<IInterface>& t) { done(sender, t); });
  call->Execute(std::move(params));
  // Copied out first, since release() below leaves call null.
  int32_t request = call->RequestNumber();
  // A queued call is freed by its delivery; one that ran at once is done.
  if (call->PendingCalls() > 0) call.release();
  return request;
}

}  // namespace kuv
