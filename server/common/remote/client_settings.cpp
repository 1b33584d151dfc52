#include "server/common/remote/client_settings.h"

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/core/guarded_value.h"
#include "platform/config/reg_ini_file.h"
#include "platform/os/files.h"
#include "server/common/security/password_file.h"
#include "platform/os/program_path.h"
#include "platform/values/display_locale.h"

namespace kuv {

namespace {
constexpr const char* kSection = "CLIENT";
constexpr int32_t kDefaultUserTimeout = 1800000;
constexpr int32_t kDefaultLoaderTimeout = 60000;

TNumberSeparators LocaleOf(const TkuvClientSettings& settings) {
  std::optional<TNumberSeparators> separators = LocaleSeparators(settings.Locale);
  if (!separators) throw Exception(std::string("Valor inválido em [CLIENT] LOCALE: "_w) + settings.Locale);
  return *separators;
}
}  // namespace

TkuvClientSettings ReadClientSettings(TCustomIniFile& source, const TkuvClientSettings& defaults) {
  TkuvClientSettings settings;
  settings.Debug = source.ReadBool(kSection, "DEBUG", defaults.Debug);
  settings.ForceAddress = source.ReadString(kSection, "FORCEADDRESS", defaults.ForceAddress);
  settings.RequestCompression = source.ReadBool(kSection, "REQUESTCOMPRESSION", defaults.RequestCompression);
  settings.Timeout = source.ReadInteger(kSection, "TIMEOUT", defaults.Timeout);
  settings.UserTimeout = source.ReadInteger(kSection, "USERTIMEOUT", defaults.UserTimeout);
  if (settings.UserTimeout == 0) settings.UserTimeout = kDefaultUserTimeout;
  settings.LoaderTimeout = source.ReadInteger(kSection, "LOADER_TIMEOUT", defaults.LoaderTimeout);
  if (settings.LoaderTimeout <= 0) settings.LoaderTimeout = kDefaultLoaderTimeout;
  settings.User = source.ReadString(kSection, "USER", defaults.User);
  settings.PasswordFile = source.ReadString(kSection, "PASSWORD_FILE", defaults.PasswordFile);
  settings.Locale = source.ReadString(kSection, "LOCALE", defaults.Locale);
  LocaleOf(settings);
  return settings;
}

TkuvClientSettings LoadClientSettings() {
  TRegIniFile registry = TRegIniFile::ReadOnly("SOFTWARE\\HOLTRAN\\PRAN");
  TkuvClientSettings settings = ReadClientSettings(registry, TkuvClientSettings());
  std::string iniPath = ProgramFolder() + "kuvclient.ini";
  if (!FileExists(iniPath)) return settings;
  TMemIniFile ini(iniPath);
  return ReadClientSettings(ini, settings);
}

namespace {

// Settings in force show a client program's numbers in their locale.
void Apply(TGuardedValue<TkuvClientSettings>& current, const TkuvClientSettings& settings) {
  const TNumberSeparators separators = LocaleOf(settings);
  current.Set(settings);
  SetClientDisplaySeparators(separators);
}

struct TLoadedSettings {
  TGuardedValue<TkuvClientSettings> value;
  TLoadedSettings() { Apply(value, LoadClientSettings()); }
};

TGuardedValue<TkuvClientSettings>& CurrentSettings() {
  static TLoadedSettings settings;
  return settings.value;
}

TGuardedValue<std::function<std::string()>>& PasswordSource() {
  static TGuardedValue<std::function<std::string()>> source;
  return source;
}

}  // namespace

TkuvClientSettings TkuvClientCfg::Settings() { return CurrentSettings().Get(); }

void TkuvClientCfg::SetPasswordSource(std::function<std::string()> source) { PasswordSource().Set(std::move(source)); }

std::string TkuvClientCfg::Password() {
  if (auto source = PasswordSource().Get()) return source();
  const std::string path = Settings().PasswordFile;
  if (path.empty()) throw Exception(std::string("Nenhuma senha: [CLIENT] PASSWORD_FILE não está configurado"_w));
  return ReadPasswordFile(path);
}

void TkuvClientCfg::SetSettings(const TkuvClientSettings& settings) { Apply(CurrentSettings(), settings); }

}  // namespace kuv
