#include "server/common/remote/network_call.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/os/threads.h"
#include "server/common/defs/debug_output.h"
#include "server/common/remote/call_address.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/remote_error.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/session_context.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

std::mutex g_limits_lock;
TNetworkCallLimits g_limits;
TConnectWaitNotice g_wait_notice;
constexpr uint64_t kWaitNoticeAfterMs = 1000;

TConnectWaitNotice ConnectWaitNotice() {
  std::lock_guard<std::mutex> guard(g_limits_lock);
  return g_wait_notice;
}

// Modes whose request carries the parameters.
bool SendsParameters(uint8_t mode) { return mode == 0 || mode == 1 || mode == 3; }

class TCallLink {
 public:
  TCallLink(std::string serverAddress, std::string service) : address_(std::move(serverAddress)),
                                                              given_(!address_.empty()), service_(std::move(service)) {}

  // The server's address (located when none was given), tried until the
  // limit has passed; raises the no-connection error with the last
  // failure's message.
  const std::string& Locate(int32_t limit, const TCallProgressEvent& progress) {
    Retry(limit, progress, [this] { return Located(); });
    return address_;
  }

  // The link, tried as Locate is.
  void Open(int32_t limit, const TCallProgressEvent& progress) { Retry(limit, progress, [this] { return TryOnce(); }); }

  TkuvPackage& Package() { return *package_; }
  const std::string& Service() const { return service_; }

 private:
  template <class Attempt>
  void Retry(int32_t limit, const TCallProgressEvent& progress, Attempt attempt) {
    const uint64_t start = GetTickCount64();
    const int32_t pause = NetworkCallLimits().RetryPause;
    TConnectWaitNotice notice = ConnectWaitNotice();
    for (;;) {
      bool stop = false;
      if (progress) progress(nullptr, 0, stop);  // where a cancelled queued call stops
      if (attempt()) return;
      uint64_t elapsed = GetTickCount64() - start;
      if (elapsed >= static_cast<uint64_t>(limit)) break;
      if (notice && elapsed >= kWaitNoticeAfterMs) {
        notice(address_.empty() ? service_ : address_);
        notice = nullptr;
      }
      Sleep(static_cast<uint32_t>(std::min<uint64_t>(pause, limit - elapsed)));
    }
    throw ENoConnectionError(last_error_.empty() ? std::string(kNoConnectionText) : last_error_);
  }

  bool Located() { return !address_.empty() || Try([&] { address_ = LocateLibraryServer(service_); }); }

  bool TryOnce() {
    if (!Located()) return false;
    if (!conn_ && !Try([&] { conn_ = std::make_unique<TClientConn>(address_, TClientConn::kModeCall); })) {
      Failed();
      return false;
    }
    if (!Try([&] {
          package_ = std::make_unique<TkuvPackage>(*conn_);
          package_->Open();
        })) {
      package_.reset();
      Failed();
      return false;
    }
    return true;
  }

  // False, with the message remembered, when the step raised.
  template <class Step>
  bool Try(Step step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      last_error_ = e.what();
      return false;
    }
  }

  // The locator forgets the service; a located address is asked for again
  // on the next attempt, a given one kept.
  void Failed() {
    ForgetLibrary(service_);
    if (given_) return;
    conn_.reset();
    address_.clear();
  }

  std::string address_;
  bool given_;
  std::string service_;
  std::string last_error_;
  std::unique_ptr<TClientConn> conn_;
  std::unique_ptr<TkuvPackage> package_;
};

TPackageCallRequest BuildRequest(const TRemoteCallArgs& args, const std::string& contextText, TkuvCallHeader& header,
                                 TkuvRecordset& params, TkuvRecordset& result) {
  header.SetCompression(TkuvClientCfg::RequestCompression());
  header.SetMode(args.Mode);
  if (args.Mode == 0)
    header.SetRecordCount(0);
  else if (args.Mode != 3)
    header.SetRecordCount(30);
  TPackageCallRequest request;
  request.Header = header;
  request.Context = contextText;
  if (SendsParameters(args.Mode)) {
    params.SetDefinitionLevel(args.DefinitionLevel);
    bool custom = params.Schema() && params.Schema()->Custom();
    auto flags = static_cast<uint8_t>(PackageSaveFlags(false, custom, false));
    request.Parameters = [&params, flags](TStream& stream) { params.SaveToStream(stream, flags); };
  }
  request.AnswerTimeout = header.MethodName() == kLoginMethod ? std::max(TkuvClientCfg::Timeout(), kLoginAnswerWait)
                                                              : TkuvClientCfg::Timeout();
  int32_t level = args.DefinitionLevel;
  request.LoadRows = [&result, level](TkuvPackageReader& reader) {
    result.SetDefinitionLevel(level);
    reader.LoadRecordset(result);
  };
  const TCallProgressEvent& progress = args.Progress;
  if (progress) {
    request.OnWaiting = [&progress](int32_t percent) {
      bool stop = false;
      progress(nullptr, percent, stop);
    };
    request.OnReading = progress;
  }
  return request;
}

}  // namespace

TNetworkCallLimits NetworkCallLimits() {
  std::lock_guard<std::mutex> guard(g_limits_lock);
  return g_limits;
}

void SetNetworkCallLimits(const TNetworkCallLimits& limits) {
  std::lock_guard<std::mutex> guard(g_limits_lock);
  g_limits = limits;
}

void SetConnectWaitNotice(TConnectWaitNotice notice) {
  std::lock_guard<std::mutex> guard(g_limits_lock);
  g_wait_notice = std::move(notice);
}

int32_t ConnectLimitFor(const std::string& methodName) {
  TNetworkCallLimits limits = NetworkCallLimits();
  return methodName.find(kCancelMethod) != std::string::npos ? limits.CancelConnectLimit : limits.ConnectLimit;
}

namespace {

// The call on an open link.
void CallOnLink(TCallLink& link, const TRemoteCallArgs& args, const std::string& contextText, TkuvCallHeader& header,
                TkuvRecordset& params, TkuvRecordset& result, std::string& errorText) {
  link.Package().SetTimeout(TkuvClientCfg::Timeout());
  TPackageCallRequest request = BuildRequest(args, contextText, header, params, result);
  try {
    TPackageCallResult answer = CallOverPackage(link.Package(), request);
    header = answer.Header;
    errorText = answer.ErrorText;
  } catch (const ENoDataError&) {
    throw;  // the server is there, only slow: its address stays
  } catch (...) {
    OutputDebugString("**ERROR** Reading from the net at ExecCommand");
    ForgetLibrary(link.Service());
    throw;
  }
}

bool SessionRefused(const TkuvCallHeader& header, const std::string& errorText) {
  return header.ResultKind() == crkError && errorText == kInvalidSessionText;
}

}  // namespace

void CallOverNetwork(const TRemoteCallArgs& args, const std::string& contextText, TkuvCallHeader& header,
                     TkuvRecordset& params, TkuvRecordset& result, std::string& errorText) {
  const std::string method = header.MethodName();
  // The login, and a call that names its session already (a logout's), go as they are.
  std::string named = contextText;
  const bool login = method == kLoginMethod || !TakeSessionKey(named).empty();
  const TkuvCallHeader asked = header;
  std::string stale;  // a key the server refused
  for (;;) {
    TCallLink link(args.ServerAddress, args.ServerAddress.empty() ? LibraryOfMethod(method) : args.ServerAddress);
    const int32_t limit = ConnectLimitFor(method);
    // Logged in before the call's link opens: a login the server holds back
    // (failures from this address) would outlast the link's wait for its request.
    std::string key = login ? std::string() : ClientSessionKey(link.Locate(limit, args.Progress), stale);
    link.Open(limit, args.Progress);
    CallOnLink(link, args, login ? contextText : WithSessionKey(contextText, key), header, params, result, errorText);
    // An expired session: logged in again, the call is made once more.
    if (login || !stale.empty() || !SessionRefused(header, errorText)) return;
    stale = key;
    header = asked;
  }
}

}  // namespace kuv
