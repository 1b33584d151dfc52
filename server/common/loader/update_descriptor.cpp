#include "server/common/loader/update_descriptor.h"

#include <cerrno>
#include <cstdlib>

namespace kuv {

int64_t TUpdateDescriptor::ReadInt64(const char* key) {
  std::string text = ini_.ReadString(kAttributes, key, "0");
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0') return 0;
  return value;
}

std::string TUpdateDescriptor::DiffFileFor(uint32_t checksum) {
  std::string name = ini_.ReadString("Diff_Files", std::to_string(checksum), "");
  if (name.empty()) name = ini_.ReadString("Diff_Files", std::to_string(static_cast<int32_t>(checksum)), "");
  return name;
}

std::string TUpdateDescriptor::SourceFor(const std::string& windowsVersion) {
  std::string name = ini_.ReadString("source", windowsVersion, "");
  return name.empty() ? ini_.ReadString("source", "ELSE", "") : name;
}

}  // namespace kuv
