#pragma once
// The network road of a remote call: the service is the server address when
// one is given, else the library part of the method name, located through
// the service locator. Connecting is tried again until the connection limit
// has passed (15000 ms, 5000 ms for "kuvsystem.tasks.cancel"); each failure
// remembers its message and makes the locator forget the service, so that
// the next attempt locates it again. Then the call goes in the package
// protocol (package_call.h) with the client settings' TIMEOUT and
// REQUESTCOMPRESSION.
#include <cstdint>
#include <functional>
#include <string>

#include "server/common/recordset/recordset.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/execute_call.h"

namespace kuv {

// Process-wide; hosts and tests that know better may set them.
struct TNetworkCallLimits {
  int32_t ConnectLimit = 15000;       // ms to keep trying to connect
  int32_t CancelConnectLimit = 5000;  // the same for "kuvsystem.tasks.cancel"
  int32_t RetryPause = 100;           // ms between two failed attempts
};
TNetworkCallLimits NetworkCallLimits();
void SetNetworkCallLimits(const TNetworkCallLimits& limits);

// The connection limit for a method.
int32_t ConnectLimitFor(const std::string& methodName);

// Told once per link when its server has not answered for a second, while
// connecting is tried again up to the limit: a program that waits on the
// call can say what it waits for. Process-wide; none by default.
using TConnectWaitNotice = std::function<void(const std::string& address)>;
void SetConnectWaitNotice(TConnectWaitNotice notice);

// Every call but the login names the client's session with that server in
// its context (client_session.h); a call refused for an invalid or expired
// session logs in again and is made once more.
//
// Raises the transport's errors (ENoConnectionError with the last failure's
// message or the standard text, ENoDataError, EPackageError).
void CallOverNetwork(const TRemoteCallArgs& args, const std::string& contextText, TkuvCallHeader& header,
                     TkuvRecordset& params, TkuvRecordset& result, std::string& errorText);

}  // namespace kuv
