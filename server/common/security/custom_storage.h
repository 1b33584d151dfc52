#pragma once
// TCustomStorage: the contract of a named-value storage whose values are
// read and written as streams (mode 0 read, 1 write). The base stores
// nothing: it lists no names, opens no stream and has no pending writes.
// TCustomStorageStream: the stream such a storage hands out; cancelling a
// write stream keeps it from being stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "server/common/security/async_token.h"
#include "server/common/streams/temp_stream.h"

namespace kuv {

class TCustomStorage {
 public:
  static constexpr int32_t kModeRead = 0;
  static constexpr int32_t kModeWrite = 1;

  virtual ~TCustomStorage() = default;
  virtual void Delete(const std::string&) {}
  virtual std::vector<std::string> List(const std::string&) { return {}; }
  // extras: "NAME=value" texts that go with a written value (may be null).
  virtual std::unique_ptr<TStream> OpenStream(const std::string&, int32_t, const std::vector<std::string>*) {
    return nullptr;
  }
  virtual void OpenStreamAsync(const std::string&, int32_t, IntfPtr<IAsyncToken>& token, bool, TStorageReadDone,
                               void*) {
    token.reset();
  }
  virtual void Flush() {}
  virtual bool HasPendingWrites() { return false; }
};

class TCustomStorageStream : public TTempStream {
 public:
  TCustomStorageStream() : TTempStream(kModeReadWrite) {}
  virtual void Cancel() {}
};

}  // namespace kuv
