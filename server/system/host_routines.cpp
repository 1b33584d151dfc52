/*
 * Gathers small helpers for the server's methods: they read adapter addresses from a folder tree,
 * numbers from the settings file, and the content of variants and row sets. The adapter routines
 * treat an unreadable file as an empty line, so one odd adapter does not fail the whole listing.
 * The settings helpers open the file anew on each call, so an edit counts from the next call on.
 */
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
    // An adapter without a readable "type" is thus not taken for loopback, and one without a
    // readable "address" fails ParseMac and is left out.
    return {};
  }
}

// False for text that does not begin with six hex pairs, and also for an all-zero address, which
// by then has been copied into address.
bool ParseMac(const std::string& text, uint8_t (&address)[6]) {
  unsigned b[6];
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) return false;
  for (int i = 0; i < 6; ++i) address[i] = static_cast<uint8_t>(b[i]);
  return std::any_of(std::begin(address), std::end(address), [](uint8_t x) { return x != 0; });
}

}  // namespace

std::string FormatMacAddress(const uint8_t (&a)[6]) {
  // Six pairs and five dashes make 17 characters, plus the closing zero.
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
  // Counts every entry of the folder, including loopback and those the name filter skipped, so it
  // can differ from the size of list.
  return static_cast<int>(adapters.size());
}

int GetMacAddresses(const std::string& name, std::vector<std::string>& list) {
  return GetMacAddressesIn("/sys/class/net", name, list);
}

bool IsEmptyOrNull(const Variant& value) {
  return value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty());
}

bool HasValue(const Variant& value) { return !IsEmptyOrNull(value); }

int32_t IntegerOrDefault(const Variant& value, int32_t def) {
  return value.VarType() == varInteger ? static_cast<int32_t>(value.RawInt()) : def;
}

int64_t PositiveSetting(TCustomIniFile& ini, const std::string& section, const std::string& key, int64_t defaultValue) {
  // Reading with 0 as the default lets an absent key fall under the same test as a zero or
  // negative number.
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
  // The whole text must be one number: "64k" stops before the end, a value beyond 64 bits sets
  // error, and a leading blank or "+" is not accepted.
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
    // An interface that offers no stream falls through to the text below.
    if (IntfPtr<IStream> stream = value.Query<IStream>()) return StreamBytes(*stream);
  }
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

}  // namespace kuv
