#include "platform/os/object_names.h"

#include <cstdio>

#include "platform/os/random_bytes.h"

namespace kuv {

uint64_t NameHash(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string NameHashHex(std::string_view text) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(NameHash(text)));
  return buf;
}

std::string RandomHex() {
  uint64_t bits = 0;
  RandomBytes(&bits, sizeof bits);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
  return buf;
}

namespace {
bool SafeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}
}  // namespace

std::string SafeObjectPrefix(std::string_view name, std::size_t maxPrefix) {
  std::string result;
  for (char c : name.substr(0, maxPrefix)) result += SafeChar(c) ? c : '_';
  return result;
}

std::string SafeObjectName(std::string_view name, std::size_t maxPrefix) {
  return SafeObjectPrefix(name, maxPrefix) + "-" + NameHashHex(name);
}

}  // namespace kuv
