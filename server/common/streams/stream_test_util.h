#pragma once
// Tests only: byte fixtures written as hexadecimal text ("01 02 0A", or
// "01020A": a longer group is read two digits at a time), and the message of
// the exception a call raises.
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/core/exception.h"

namespace kuv {

inline std::string HexBytes(const std::string& hex) {
  std::istringstream in(hex);
  std::string out;
  std::string byte;
  while (in >> byte) {
    if (byte.size() <= 2) {
      out.push_back(static_cast<char>(std::strtol(byte.c_str(), nullptr, 16)));
      continue;
    }
    for (size_t i = 0; i + 1 < byte.size(); i += 2)
      out.push_back(static_cast<char>(std::strtol(byte.substr(i, 2).c_str(), nullptr, 16)));
  }
  return out;
}

template <class Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no error>";
}

}  // namespace kuv
