#include "server/common/remote/package_call.h"

#include <algorithm>
#include <cmath>

#include "platform/os/threads.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

constexpr int32_t kReceiptTimeout = 20000;

void SendRequest(TkuvPackage& package, const TPackageCallRequest& request) {
  TkuvPackageWriter writer(package);
  writer.SetCompress(request.Compress);
  writer.WriteCommand(request.Header, request.Context);
  if (request.Parameters) writer.WriteRecordset(request.Parameters);
  writer.EndCommand();
}

// Waits for the answer's signature; the number of probes answered.
int32_t AwaitAnswer(TkuvPackage& package, const TPackageCallRequest& request) {
  const uint64_t start = GetTickCount64();
  const auto limit = static_cast<uint64_t>(request.AnswerTimeout > 0 ? request.AnswerTimeout : 0);
  int32_t probes = 0;
  while (GetTickCount64() - start <= limit) {
    // A wait ends with the time-out, not a transfer's time after it (0: one transfer's).
    const uint64_t left = limit - std::min(GetTickCount64() - start, limit);
    const auto wait = static_cast<int32_t>(std::clamp<uint64_t>(left, 1, TkuvPackage::kDefaultTransferTimeout));
    // Only the low seven bits count.
    int32_t kind = package.ReceiveSignature(limit == 0 ? 0 : wait) & 0x7F;
    if (kind == psRequest) return probes;
    if (kind == psCancelled || kind == psBroken) throw ENoConnectionError(std::string(kNoConnectionText));
    if (kind == psKeepAlive) {
      package.SendKeepAlive();
      ++probes;
    } else if (kind == psNotification) {
      package.ReadNotification();
    }
    if (request.OnWaiting && limit > 0)
      request.OnWaiting(static_cast<int32_t>(std::trunc(static_cast<double>(GetTickCount64() - start) / limit * 100.0)));
  }
  if (auto* conn = dynamic_cast<TCustomConn*>(&package.Connection())) conn->Reconnect(0);
  throw ENoDataError(std::string(kAnswerTimeoutText));
}

void ReadItems(TkuvPackage& package, const TPackageCallRequest& request, TPackageCallResult& result) {
  TkuvPackageReader reader(package);
  reader.SetOnProgress(request.OnReading);
  // Summed wide: a peer's counts may add up past what a recordset holds.
  int64_t total = 0;
  while (reader.HasCommand()) {
    std::string text;
    reader.ReadCommand(result.Header, text);
    if (result.Header.ResultKind() == crkError)
      result.ErrorText = reader.ReadText();
    else if (result.Header.ResultKind() != crkNoData)
      reader.ReadRecordset(request.LoadRows);
    reader.EndCommand();
    total += result.Header.RecordCount();
    if (total != static_cast<int32_t>(total)) throw EPackageError(std::string(kProtocolErrorText));
    ++result.Items;
  }
  result.Header.SetTotal(static_cast<int32_t>(total));
}

}  // namespace

TPackageCallResult CallOverPackage(TkuvPackage& package, const TPackageCallRequest& request) {
  TPackageCallResult result;
  result.Header = request.Header;
  SendRequest(package, request);
  package.EndRequest(kReceiptTimeout);
  result.KeepAlives = AwaitAnswer(package, request);
  try {
    ReadItems(package, request, result);
  } catch (...) {
    // The server waits for the receipt whatever it sent; a link that is
    // gone already fails the receipt too, and the first failure is told.
    try {
      package.SendReceipt();
    } catch (const std::exception&) {
    }
    throw;
  }
  package.SendReceipt();
  return result;
}

}  // namespace kuv
