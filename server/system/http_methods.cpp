#include "server/system/http_methods.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "platform/config/ini_file.h"
#include "platform/core/guid.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_settings_file.h"
#include "server/common/config/server_workers.h"
#include "server/common/entry/method_registry.h"
#include "server/system/host_routines.h"
#include "server/system/rest_client.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

constexpr const char* kHttpSection = "KUVSYSTEM";

// The HTTP calls under way in this process.
std::atomic<int32_t>& RunningCalls() {
  static std::atomic<int32_t> running{0};
  return running;
}

// One of the HTTP calls that may wait at once; beyond them a call is
// refused at once rather than hold one more of the server's workers.
class TCallSlot {
 public:
  explicit TCallSlot(int32_t limit) {
    if (++RunningCalls() <= limit) return;
    --RunningCalls();
    throw Exception(std::string("Servidor ocupado: o limite de "_w) + std::to_string(limit) +
                    std::string(" chamadas HTTP simultâneas está atingido ([KUVSYSTEM] HTTP_MAX_CALLS)"_w));
  }
  ~TCallSlot() { --RunningCalls(); }
  TCallSlot(const TCallSlot&) = delete;
  TCallSlot& operator=(const TCallSlot&) = delete;
};

// A client without base URL, with the call's headers and the server's settings.
void Configure(TRESTClient& client, IkuvInput* in, const THttpSettings& settings) {
  client.RequestHeaders = ParamText(in, "headers");
  client.MaxBytes = settings.MaxBytes;
  client.TimeoutMs = settings.TimeoutMs;
  client.Deny = TNetworkList(settings.Deny);
}

// The call's URL from a client of the server's settings.
template <class Call>
void RunHttpCall(IkuvInput* in, IkuvOutput* out, Call call) {
  const THttpSettings settings = ReadHttpSettings(in->ServerFolder());
  TCallSlot slot(settings.MaxCalls);
  TRESTClient client;
  Configure(client, in, settings);
  std::string response;
  call(client, ParamText(in, "url"), response);
  out->SetValue("data", Variant(std::move(response)));
}

}  // namespace

THttpSettings ReadHttpSettings(const std::string& programFolder) {
  TIniFile ini(ServerSettingsFile(programFolder));
  auto positive = [&ini](const char* section, const char* key, int64_t defaultValue) {
    return PositiveSetting(ini, section, key, defaultValue);
  };
  THttpSettings s;
  s.MaxBytes = positive(kHttpSection, "HTTP_MAX_BYTES", TRESTClient::DefaultMaxBytes);
  s.TimeoutMs = static_cast<int>(std::min<int64_t>(positive(kHttpSection, "HTTP_TIMEOUT", 60), 86400) * 1000);
  const int64_t workers = positive("SERVER", "WORKERS", DefaultServerWorkers());
  s.MaxCalls = static_cast<int32_t>(std::min<int64_t>(positive(kHttpSection, "HTTP_MAX_CALLS", std::max<int64_t>(workers / 2, 1)), INT32_MAX));
  s.Deny = ini.ReadString(kHttpSection, "HTTP_DENY", kDefaultHttpDeny);
  return s;
}

void HttpGet(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  RunHttpCall(in, out, [](TRESTClient& client, const std::string& url, std::string& response) {
    client.Get(url, false, response);
  });
}

void HttpPost(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  RunHttpCall(in, out, [in](TRESTClient& client, const std::string& url, std::string& response) {
    client.Post(url, ParamText(in, "data"), response, "application/json");
  });
}

void UtilsGetNewGuid(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  std::string text;
  try {
    text = GUIDToString(CreateGUID());
  } catch (const Exception&) {
    // The answer for a GUID that could not be made is the empty text.
  }
  out->NewRow();
  out->SetValue("GUID", text);
}

void RegisterHttpAndGuidMethods() {
  KuvRegisterMethod("HTTP.GET", &HttpGet);
  KuvRegisterMethod("HTTP.POST", &HttpPost);
  KuvRegisterMethod("UTILS.GETNEWGUID", &UtilsGetNewGuid);
}

}  // namespace kuv
