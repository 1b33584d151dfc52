#include "server/common/loader/windows_version_name.h"

namespace kuv {

namespace {

std::string Win9xName(const TWindowsVersionInfo& info) {
  if (info.Major != 4) return "UNKNOWN";
  switch (info.Minor) {
    case 0: return "WIN_95";
    case 10: return info.ServicePack.size() >= 2 && info.ServicePack[1] == 'A' ? "WIN_98SE" : "WIN_98";
    case 90: return "WIN_ME";
    default: return "UNKNOWN";
  }
}

std::string NTName(const TWindowsVersionInfo& info) {
  // The ordinary call reports 6 for every later version to programs that do
  // not declare them; the system's own call tells the truth.
  uint32_t major = info.Major == 6 && info.SystemMajor > 0 ? info.SystemMajor : info.Major;
  if (major >= 10) return "WIN_10";
  if (major >= 6) {
    if (info.Minor >= 3) return "WIN_81";
    if (info.Minor == 2) return "WIN_8";
    if (info.Minor == 1) return "WIN_7";
    return "WIN_VISTA";
  }
  if (major == 5) {
    if (info.Minor > 1) return "WIN_2003";
    return info.Minor == 1 ? "WIN_XP" : "WIN_2000";
  }
  return "WIN_NT";
}

}  // namespace

std::string WindowsVersionName(const TWindowsVersionInfo& info) {
  switch (info.Platform) {
    case TWindowsPlatform::Win9x: return Win9xName(info);
    case TWindowsPlatform::NT: return NTName(info);
    default: return "UNKNOWN";
  }
}

std::string CurrentWindowsVersionName() { return WindowsVersionName(TWindowsVersionInfo{}); }

}  // namespace kuv
