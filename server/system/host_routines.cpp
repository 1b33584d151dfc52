#include "server/system/host_routines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_settings_file.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {
namespace {

constexpr const char* kNoAdapter = "00-00-00-00-00-00";
constexpr int kArphrdLoopback = 772;  // /sys/class/net/*/type of a loopback device

std::string FirstLine(const std::string& path) {
  try {
    std::string text = ReadFileBytes(path);
    return text.substr(0, text.find('\n'));
  } catch (const Exception&) {
    return {};
  }
}

bool ParseMac(const std::string& text, uint8_t (&address)[6]) {
  unsigned b[6];
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) return false;
  for (int i = 0; i < 6; ++i) address[i] = static_cast<uint8_t>(b[i]);
  return std::any_of(std::begin(address), std::end(address), [](uint8_t x) { return x != 0; });
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A part is bad when shorter than 2, when a first letter is required and
// missing, when it holds a byte outside the allowed set, or a dot where
// dots are not allowed.
bool IsBadPart(const std::string& part, bool dotsAllowed, bool firstLetter) {
  static const std::string allowed = "&'*+,-./0123456789=?^_abcdefghijklmnopqrstuvwxyz{}~";
  if (part.size() < 2) return true;
  if (firstLetter && !(part[0] >= 'a' && part[0] <= 'z')) return true;
  if (part.find_first_not_of(allowed) != std::string::npos) return true;
  return !dotsAllowed && part.find('.') != std::string::npos;
}

}  // namespace

std::string FormatMacAddress(const uint8_t (&a)[6]) {
  char text[18];
  std::snprintf(text, sizeof text, "%2.2x-%2.2x-%2.2x-%2.2x-%2.2x-%2.2x", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

int GetMacAddressesIn(const std::string& netFolder, const std::string& name, std::vector<std::string>& list) {
  list.clear();
  if (!DirectoryExists(netFolder)) return -1;
  std::vector<std::string> adapters = ListFiles(netFolder, "*", ListKind::FilesAndDirectories);
  for (const std::string& adapter : adapters) {
    if (!name.empty() && name != "*" && !AnsiSameText(name, adapter)) continue;
    const std::string folder = netFolder + "/" + adapter + "/";
    if (FirstLine(folder + "type") == std::to_string(kArphrdLoopback)) continue;
    uint8_t address[6];
    if (ParseMac(FirstLine(folder + "address"), address)) list.push_back(FormatMacAddress(address));
  }
  if (list.empty()) list.push_back(kNoAdapter);
  return static_cast<int>(adapters.size());
}

int GetMacAddresses(const std::string& name, std::vector<std::string>& list) {
  return GetMacAddressesIn("/sys/class/net", name, list);
}

bool IsValidEmailAddress(const std::string& address) {
  if (address.empty()) return true;
  const std::string lower = LowerAscii(address);
  const size_t at = lower.find('@');
  const std::string user = at == std::string::npos ? std::string() : lower.substr(0, at);
  const std::string domain = at == std::string::npos ? lower : lower.substr(at + 1);
  // More than two dots: the leading labels stay in the name part.
  size_t start = 0;
  for (auto dots = std::count(domain.begin(), domain.end(), '.'); dots > 2; --dots)
    start = domain.find('.', start) + 1;
  std::string name, top, country = "aa";
  const size_t dot = domain.find('.', start);
  if (dot != std::string::npos) {
    name = domain.substr(0, dot);
    const std::string rest = domain.substr(dot + 1);
    const size_t next = rest.find('.');
    top = rest.substr(0, next);
    if (next != std::string::npos) country = rest.substr(next + 1);
  }
  if (name.size() == 2 && top.size() > 3 && country.size() == 3) {
    std::string formerName = name;
    name = top;
    top = country;
    country = formerName;
  }
  return !(IsBadPart(user, true, false) || IsBadPart(name, true, false) || IsBadPart(top, false, true) ||
           IsBadPart(country, false, true) || top.size() > 15 || country.size() > 3);
}

bool IsEmptyOrNull(const Variant& value) {
  return value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty());
}

bool HasValue(const Variant& value) { return !IsEmptyOrNull(value); }

int32_t IntegerOrDefault(const Variant& value, int32_t def) {
  return value.VarType() == varInteger ? static_cast<int32_t>(value.RawInt()) : def;
}

int64_t PositiveSetting(TCustomIniFile& ini, const std::string& section, const std::string& key, int64_t defaultValue) {
  int64_t value = ini.ReadInteger(section, key, 0);
  return value > 0 ? value : defaultValue;
}

int64_t NumberSettingIn(const std::string& programFolder, const std::string& key, int64_t defaultValue) {
  TIniFile ini(ServerSettingsFile(programFolder));
  return PositiveSetting(ini, "KUVSYSTEM", key, defaultValue);
}

int64_t SizeSettingIn(const std::string& programFolder, const std::string& key, int64_t defaultValue) {
  TIniFile ini(ServerSettingsFile(programFolder));
  const std::string text = ini.ReadString("KUVSYSTEM", key, "");
  if (text.empty()) return defaultValue;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < 0)
    throw Exception(std::string("Valor inválido em [KUVSYSTEM] "_w) + key + ": " + text);
  return value;
}

bool FirstRow(IkuvData* rows) {
  if (rows == nullptr) return false;
  rows->First();
  return !rows->Eof();
}

std::string ValueBytes(const Variant& value) {
  if (value.IsInterface()) {
    if (IntfPtr<IStream> stream = value.Query<IStream>()) return StreamBytes(*stream);
  }
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

}  // namespace kuv
