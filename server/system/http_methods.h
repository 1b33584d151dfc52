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

// [KUVSYSTEM] HTTP_MAX_BYTES of the settings file in the program folder.
int64_t HttpMaxBytesIn(const std::string& programFolder);

// Registers the three methods, HTTP.GET and HTTP.POST first.
void RegisterHttpAndGuidMethods();

}  // namespace kuv
