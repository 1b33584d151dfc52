#pragma once
// The Windows version names that a descriptor's [source] section is keyed
// by ("WIN_95" ... "WIN_10", "UNKNOWN"), from what the version calls report.
#include <cstdint>
#include <string>

namespace kuv {

enum class TWindowsPlatform : uint8_t { Win9x, NT, Other };

struct TWindowsVersionInfo {
  TWindowsPlatform Platform = TWindowsPlatform::Other;
  uint32_t Major = 0;        // the ordinary version call's
  uint32_t Minor = 0;        // the ordinary version call's
  uint32_t SystemMajor = 0;  // the system's own version call's (0: none)
  std::string ServicePack;   // the service-pack text
};

std::string WindowsVersionName(const TWindowsVersionInfo& info);

// The name on this machine: on Linux "UNKNOWN", the name of other platforms.
std::string CurrentWindowsVersionName();

}  // namespace kuv
