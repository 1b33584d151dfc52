#pragma once
// Assertion failures of the model, named by the source location the
// system's messages give.
#include <string>
#include <string_view>

#include "platform/core/exception.h"

namespace kuv::MDModel {

[[noreturn]] inline void RaiseAssertion(std::string_view unit, int line) {
  throw Exception("Assertion failed (" + std::string(unit) + ", line " + std::to_string(line) + ")");
}

}  // namespace kuv::MDModel
