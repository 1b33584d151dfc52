#include "server/system/http_methods.h"

#include "platform/config/ini_file.h"
#include "platform/core/guid.h"
#include "server/common/config/server_settings_file.h"
#include "server/common/entry/method_registry.h"
#include "server/system/rest_client.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

constexpr int kGetTimeout = 300000;

// A client without base URL, with the call's headers and the server's limit.
void Configure(TRESTClient& client, IkuvInput* in) {
  client.RequestHeaders = ParamText(in, "headers");
  client.MaxBytes = HttpMaxBytesIn(in->ServerFolder());
}

}  // namespace

int64_t HttpMaxBytesIn(const std::string& programFolder) {
  TIniFile ini(ServerSettingsFile(programFolder));
  int64_t bytes = ini.ReadInteger("KUVSYSTEM", "HTTP_MAX_BYTES", 0);
  return bytes > 0 ? bytes : TRESTClient::DefaultMaxBytes;
}

void HttpGet(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TRESTClient client;
  Configure(client, in);
  std::string response;
  client.Get(ParamText(in, "url"), false, response, kGetTimeout);
  out->SetValue("data", Variant(std::move(response)));
}

void HttpPost(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TRESTClient client;
  Configure(client, in);
  std::string response;
  client.Post(ParamText(in, "url"), ParamText(in, "data"), response, "application/json");
  out->SetValue("data", Variant(std::move(response)));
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
