#pragma once
// The client side's settings of remote calls, section "CLIENT": first the
// current user's registry key "SOFTWARE\HOLTRAN\PRAN" (read, never created),
// then "kuvclient.ini" in the program's folder, whose values win where it
// has them. TkuvClientCfg reads them once, on first use, and keeps them for
// the life of the process unless they are replaced. Loaded or replaced,
// they set the form in which the program shows numbers to its reader
// (grid footers, dashboards, charts): LOCALE, "pt_BR" by default.
#include <cstdint>
#include <functional>
#include <string>

namespace kuv {

class TCustomIniFile;

struct TkuvClientSettings {
  bool Debug = false;               // "DEBUG": remote error texts get "Remote Error:" in front
  std::string ForceAddress;         // "FORCEADDRESS": locator servers to ask, ";"-separated
  bool RequestCompression = false;  // "REQUESTCOMPRESSION": ask servers for compressed answers
  int32_t Timeout = 600000;         // "TIMEOUT": ms a call waits for its answer
  int32_t UserTimeout = 1800000;    // "USERTIMEOUT": kept, not consulted; 0 also means 1800000
  int32_t LoaderTimeout = 60000;    // "LOADER_TIMEOUT": ms one exchange of the module loader may take in all; 0 or less also means 60000
  std::string User;                 // "USER": the user the client logs in to servers as
  std::string PasswordFile;         // "PASSWORD_FILE": the user's password, when no routine gives it
  std::string Locale = "pt_BR";     // "LOCALE": the display locale's name (platform/values/display_locale.h)
};

// The settings of section "CLIENT" of source, with defaults as the fallbacks.
// An unknown LOCALE raises "Valor inválido em [CLIENT] LOCALE: <name>".
TkuvClientSettings ReadClientSettings(TCustomIniFile& source, const TkuvClientSettings& defaults);
// The registry's values, then the ini file's when it exists.
TkuvClientSettings LoadClientSettings();

class TkuvClientCfg {
 public:
  TkuvClientCfg() = delete;
  static bool RequestCompression() { return Settings().RequestCompression; }
  static bool Debug() { return Settings().Debug; }
  static std::string ForceAddress() { return Settings().ForceAddress; }
  static int32_t Timeout() { return Settings().Timeout; }
  static int32_t UserTimeout() { return Settings().UserTimeout; }

  // The settings in force: those loaded on first use, unless replaced.
  static TkuvClientSettings Settings();
  // Replaces them for the rest of the process (hosts and tests that know better).
  static void SetSettings(const TkuvClientSettings& settings);

  // The routine that gives the user's password (a dialog, say); nil: the
  // password file.
  static void SetPasswordSource(std::function<std::string()> source);
  // The user's password: from the routine, else the first line of the file
  // PASSWORD_FILE names, which must be the user's alone (mode 0600 or less).
  static std::string Password();
};

}  // namespace kuv
