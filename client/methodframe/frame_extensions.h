#pragma once
// The extension modules a screen customisation names for a method frame:
// a ";"-separated list of module names. A module that cannot be created is
// reported in a message box and the others still load.
#include <functional>
#include <string>

namespace kuv {

// Calls load for every name (blanks trimmed, empty names skipped); a false
// answer or an error shows "Extensão ( <module> ) não pode ser carregada !"
// with the caption "Error".
void LoadFrameExtensions(const std::string& list, const std::function<bool(const std::string& module)>& load);

}  // namespace kuv
