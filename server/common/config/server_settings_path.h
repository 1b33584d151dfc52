#pragma once
// A file that a setting of kuvserver.ini names: relative names lie beside
// the program.
#include <string>

namespace kuv {

// The file of [section] ident, or of defaultName when the setting is absent;
// empty when both are.
std::string ServerSettingsPath(const std::string& section, const std::string& ident,
                               const std::string& defaultName);

}  // namespace kuv
