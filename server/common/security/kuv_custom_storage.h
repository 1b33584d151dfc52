#pragma once
// TkuvCustomStorage: a storage whose values live on the server, reached
// through the host's user transactions, with a local cache validated by the
// server's checksum and a batch of written values that Flush sends at once.
//
// Reads look in the batch, then in the cache (when the server's checksum
// still matches), then ask "quillomar.users.carregagrupo" (which refreshes
// the cache). How the transactions are called is left to the derived class:
// this one raises "Not implemented".
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/recordset/recordset.h"
#include "server/common/security/custom_storage.h"
#include "server/common/security/storage_cache.h"

namespace kuv {

class TkuvCustomStorage : public TCustomStorage {
 public:
  // The routine that receives an asynchronous call's answer (its error in
  // HasError/ErrorText) with the token attached to the call.
  using TCallDone = std::function<void(TkuvRecordset& result, const IntfPtr<IInterface>& token)>;

  // Opens the shared cache and makes the batch.
  TkuvCustomStorage();

  void Delete(const std::string& name) override;
  std::vector<std::string> List(const std::string& pattern) override;
  std::unique_ptr<TStream> OpenStream(const std::string& name, int32_t mode,
                                      const std::vector<std::string>* extras) override;
  void OpenStreamAsync(const std::string& name, int32_t mode, IntfPtr<IAsyncToken>& token, bool synchronous,
                       TStorageReadDone done, void* data) override;
  void Flush() override;
  bool HasPendingWrites() override { return batch_->RecordCount() > 0; }

  // Runs the transaction with the parameters; answers its result.
  virtual std::unique_ptr<TkuvRecordset> CallRecordset(const std::string& transaction, TkuvRecordset& params);
  // Starts the transaction, which owns the parameters from then on; done runs
  // with the answer. Answers the request number.
  virtual int32_t CallRecordsetAsync(const std::string& transaction, std::unique_ptr<TkuvRecordset> params,
                                     bool synchronous, TCallDone done, const IntfPtr<IInterface>& token);
  // The same with parameters made from the values as KuvCall makes them.
  int32_t CallAsync(const std::string& transaction, std::span<const std::string> names,
                    std::span<const Variant> values, bool synchronous, TCallDone done,
                    const IntfPtr<IInterface>& token);
  std::unique_ptr<TkuvRecordset> Call(const std::string& transaction, std::span<const std::string> names,
                                      std::span<const Variant> values);
  // True with the first row's values; false when there is no row.
  bool CallValues(const std::string& transaction, std::span<const std::string> names,
                  std::span<const Variant> valuesIn, std::vector<Variant>& values);

  // A write stream of this storage is being freed: its content becomes the
  // batch row of the name and the cache value.
  void StoreWritten(const std::string& name, const std::string& data, const std::vector<std::string>* extras);

  TkuvRecordset& Batch() { return *batch_; }

 private:
  bool FindPending(const std::string& name);
  bool ReadCached(const std::string& name, std::string& data);
  bool LoadFromServer(const std::string& name, std::string& data);
  std::string ValueOfAnswer(TkuvRecordset& result, const std::string& name);
  void ChecksumAnswered(TkuvRecordset& result, TAsyncToken& token);
  void Deliver(TkuvRecordset& result, TAsyncToken& token);

  TStorageCache cache_;
  std::unique_ptr<TkuvRecordset> batch_;
};

}  // namespace kuv
