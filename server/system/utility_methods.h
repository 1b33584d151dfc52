#pragma once
// Small server services: the server's MAC and IP addresses, the descriptor
// libraries beside the host, and one numeric identifier per class name
// ("CLASS.GetClassID": its cache holds at most kClassIdCacheLimit names,
// and a caller who is no administrator registers at most
// TClassNameQuota::kMaxNewNames new names an hour).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

class TRegistry;

// The value "MacAddress" of "\SOFTWARE\quillomar\System" in the current
// user's settings, as stored; empty when absent.
std::string ConfiguredMacAddress(TRegistry& settings);
// Drops loopback entries, then "192." entries from the end while more than
// one entry is left; "192.168.0.1" when nothing is left.
void PreferServerAddress(std::vector<std::string>& list);

// The identifier of an upper-cased class name in KUVSYS_CLASS of the
// command's data source; a name met for the first time is inserted, after
// beforeAdding (which may raise to refuse it) has run.
int32_t ClassOidOn(IkuvCommand& command, const std::string& className, const std::function<void()>& beforeAdding = {});

void UtilsGetMacAddressServer(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void UtilsGetIPServer(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void UtilsGetLibrariesList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ClassGetClassID(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
