#pragma once
// Text placed in XML or HTML element content or a double-quoted attribute.
#include <string>
#include <string_view>

namespace kuv {

// "&", "<", ">" and the double quote as entities; other bytes as they are.
std::string XmlEscaped(std::string_view value);

}  // namespace kuv
