#pragma once
// The text of a process link opened from a method frame: the part after the
// first "&" is a command list whose "data." variables take the text of the
// frame's fields ("1" or "0" for a Boolean field).
#include <functional>
#include <string>

namespace kuv {

class TField;

// Raises "<display name> sem valor determinado" for a null field and the
// parser's errors for a bad list or an unknown variable. A text without
// "&", or with "pointer&", stays as it is.
std::string ExpandLinkText(const std::string& text, const std::function<TField*(const std::string& name)>& fieldOf);

}  // namespace kuv
