#pragma once
// The server's settings file: "kuvserver.ini" in the program folder, read by
// the host (its server and data sources) and by the counter ranges.
#include <string>

namespace kuv {

inline std::string ServerSettingsFile(const std::string& programFolder) { return programFolder + "kuvserver.ini"; }

}  // namespace kuv
