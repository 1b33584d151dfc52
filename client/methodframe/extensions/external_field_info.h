#pragma once
// What a field-information script sees of a field's display information:
// the frame fills it before the script runs and reads it back afterwards.
#include <string>

namespace kuv {

struct TExternalFieldInfo {
  std::string Name;
  bool ReadOnly = false;
  bool CustomLookup = false;
  bool Visible = true;
  std::string Caption;
  bool Enabled = true;
};

}  // namespace kuv
