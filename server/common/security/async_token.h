#pragma once
// The token of one asynchronous read of a storage. Callers hold it as
// IAsyncToken; the storage works through IAsyncTokenState. The token carries
// everything its answers need (the value name, the completion routine and
// its data, whether the calls run synchronously), so that reads that overlap
// each reach their own routine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/interface.h"
#include "platform/core/stream.h"

namespace kuv {

class TkuvRecordset;

// The completion routine of an asynchronous read: its data, the answering
// recordset (null when none), the value name, the error text and the value's
// stream, which the routine may take (leaving the reference empty).
using TStorageReadDone = std::function<void(void* data, TkuvRecordset* result, const std::string& name,
                                            const std::string& errorText, std::unique_ptr<TStream>& stream)>;

struct IAsyncToken : IInterface {
  static constexpr TGUID IID{0x4BF18200, 0x2B41, 0x4919, {0x94, 0xAF, 0x46, 0xDD, 0xE4, 0x32, 0x9A, 0xDF}};
};

struct IAsyncTokenState : IInterface {
  static constexpr TGUID IID{0x463D92FA, 0x6343, 0x4FA5, {0x81, 0xEA, 0x1C, 0x8F, 0x40, 0x85, 0x5D, 0xE3}};
  virtual void SetRequestNumber(int32_t number) = 0;
  virtual int32_t RequestNumber() = 0;
  // The cache value (with its checksum) that the read started from; owned by the token.
  virtual TStream* CachedStream() = 0;
};

class TAsyncToken : public TInterfacedObject, public IAsyncToken, public IAsyncTokenState {
 public:
  TAsyncToken(std::string name, TStorageReadDone done, void* data, bool synchronous)
      : Name(std::move(name)), Done(std::move(done)), Data(data), Synchronous(synchronous) {}
  KUV_INTERFACED(TAsyncToken, IAsyncToken, IAsyncTokenState)

  void SetRequestNumber(int32_t number) override { request_number_ = number; }
  int32_t RequestNumber() override { return request_number_; }
  TStream* CachedStream() override { return cached_.get(); }
  void SetCachedStream(std::unique_ptr<TStream> stream) { cached_ = std::move(stream); }

  const std::string Name;
  const TStorageReadDone Done;
  void* const Data;
  const bool Synchronous;

 private:
  int32_t request_number_ = 0;
  std::unique_ptr<TStream> cached_;
};

}  // namespace kuv
