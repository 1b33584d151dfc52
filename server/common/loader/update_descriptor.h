#pragma once
// An update descriptor ("<file>.upd", an ini file the update-pack builder
// writes) as the module update loader reads it; absent keys give the
// defaults shown.
//   [Attributes]        GlobalVersion (text), Exists (true), CheckSum (0: the
//                       low 32 bits compare), Age (0: DOS date-time),
//                       UnzipPackPending, IsPack, IsFont, IsCOMObj,
//                       ExecWhenUpd (false), MsgUnzipPack (text)
//   [Diff_Files]        old checksum in decimal = the delta file's name
//   [source]            Windows version name or ELSE = the file to fetch instead
//   [hard_dependencies] one key per file to bring up to date first
#include <cstdint>
#include <string>
#include <vector>

#include "platform/config/ini_file.h"

namespace kuv {

inline constexpr const char* kAttributes = "Attributes";

class TUpdateDescriptor {
 public:
  // Reads the file as it is now (an absent file reads as empty).
  explicit TUpdateDescriptor(const std::string& path) : ini_(path) {}

  std::string GlobalVersion() { return ini_.ReadString(kAttributes, "GlobalVersion", ""); }
  bool Exists() { return ini_.ReadBool(kAttributes, "Exists", true); }
  uint32_t CheckSum() { return static_cast<uint32_t>(ReadInt64("CheckSum")); }
  int64_t Age() { return ReadInt64("Age"); }
  bool Flag(const char* key) { return ini_.ReadBool(kAttributes, key, false); }
  // The delta file that turns the file of that checksum into the published
  // one: the key in unsigned decimal, or else in signed decimal.
  std::string DiffFileFor(uint32_t checksum);
  // [source]: the key of the Windows version name, or else ELSE.
  std::string SourceFor(const std::string& windowsVersion);
  std::vector<std::string> HardDependencies() { return ini_.ReadSection("hard_dependencies"); }

 private:
  // 64-bit integer text; anything else reads as 0.
  int64_t ReadInt64(const char* key);
  TMemIniFile ini_;
};

}  // namespace kuv
