#pragma once
// Whether the interface registry knows a transaction by its full name.
#include <string>

namespace kuv {

bool InterfaceKnown(const std::string& fullName);

}  // namespace kuv
