#pragma once
// "HTTP.GET", "HTTP.POST" and "UTILS.GETNEWGUID": the server calls a web
// service for its client, or hands out a new GUID.
#include <cstdint>
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// "url", "headers": the body of the answer becomes "data" in the first row.
void HttpGet(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "url", "data" (sent as "application/json"), "headers".
void HttpPost(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// One row: "GUID", "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or the empty text on failure.
void UtilsGetNewGuid(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

// The HTTP calls' settings, section [KUVSYSTEM] of the settings file in the
// program folder:
//   HTTP_MAX_BYTES=67108864  the largest answer body
//   HTTP_TIMEOUT=60          seconds a call has in all, redirects included
//   HTTP_MAX_CALLS=          calls that may wait at once in the server
//                            (default: half of [SERVER] WORKERS, at least 1);
//                            beyond them "Servidor ocupado: ..." at once
//   HTTP_DENY=127.0.0.0/8;0.0.0.0/8;::1/128;::/128;169.254.0.0/16;fe80::/10
//                            networks never called (rest_client.h): loopback
//                            and link-local; an operator lists others, or
//                            fewer (an empty value denies none)
struct THttpSettings {
  int64_t MaxBytes = 0;
  int TimeoutMs = 0;
  int32_t MaxCalls = 0;
  std::string Deny;
};
THttpSettings ReadHttpSettings(const std::string& programFolder);

// Registers the three methods, HTTP.GET and HTTP.POST first.
void RegisterHttpAndGuidMethods();

}  // namespace kuv
