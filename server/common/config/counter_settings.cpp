#include "server/common/config/counter_settings.h"

#include "platform/config/ini_file.h"
#include "platform/config/registry.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/values/number_format.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

namespace {

constexpr int64_t kSliceSpan = 2147000000;
constexpr const char* kSection = "LOPLIB";
constexpr const char* kRegistryKey = "\\SOFTWARE\\HOLTRAN\\PRAN\\LOPLIB";

int32_t IntegerOr(const std::string& text, int32_t fallback) { return StrToIntDef(text, fallback); }

// A value of the registry key as text; integers as their decimal text.
std::string RegistryText(TRegistry& registry, const std::string& name) {
  switch (registry.GetDataType(name)) {
    case TRegDataType::String:
      return registry.ReadString(name);
    case TRegDataType::Integer:
      return IntToStr(registry.ReadInteger(name));
    default:
      return {};
  }
}

}  // namespace

TCounterRange EffectiveCounterRange(const TCounterTexts& texts) {
  if (!texts.RangeStart.empty() && !texts.RangeEnd.empty())
    return {IntegerOr(texts.RangeStart, 1), IntegerOr(texts.RangeEnd, 2147483647)};
  int32_t max = IntegerOr(texts.RangeMax, 1);
  if (max < 1) max = 1;
  int32_t index = IntegerOr(texts.RangeIndex, 1);
  if (index < 1 || index > max) index = 1;
  const int64_t slice = kSliceSpan / max;
  return {static_cast<int32_t>(slice * (index - 1)), static_cast<int32_t>(slice * index)};
}

TCounterTexts ReadCounterTexts(const std::string& programFolder, TRegistry& registry) {
  TCounterTexts texts;
  const std::string iniName = ServerSettingsFile(programFolder);
  if (FileExists(iniName)) {
    TIniFile ini(iniName);
    texts.CounterPath = ini.ReadString(kSection, "CounterPath", "");
    texts.RangeStart = ini.ReadString(kSection, "RangeStart", "");
    texts.RangeEnd = ini.ReadString(kSection, "RangeEnd", "");
    texts.RangeIndex = ini.ReadString(kSection, "RangeIndex", "");
    texts.RangeMax = ini.ReadString(kSection, "RangeMax", "");
    return texts;
  }
  registry.OpenKey(kRegistryKey, true);
  texts.CounterPath = RegistryText(registry, "CounterPath");
  texts.RangeStart = RegistryText(registry, "RangeStart");
  texts.RangeEnd = RegistryText(registry, "RangeEnd");
  texts.RangeIndex = RegistryText(registry, "RangeIndex");
  texts.RangeMax = RegistryText(registry, "RangeMax");
  registry.CloseKey();
  return texts;
}

TCounterSettings MakeCounterSettings(const TCounterTexts& texts, const std::string& programFolder) {
  TCounterSettings settings;
  settings.CounterPath = texts.CounterPath.empty() ? programFolder : texts.CounterPath;
  settings.RangeStart = IntegerOr(texts.RangeStart, -1);
  settings.RangeEnd = IntegerOr(texts.RangeEnd, -1);
  settings.RangeIndex = IntegerOr(texts.RangeIndex, -1);
  settings.RangeMax = IntegerOr(texts.RangeMax, -1);
  settings.Range = EffectiveCounterRange(texts);
  return settings;
}

const TCounterSettings& CounterSettings() {
  static const TCounterSettings settings = [] {
    TRegistry registry;
    const std::string folder = ProgramFolder();
    return MakeCounterSettings(ReadCounterTexts(folder, registry), folder);
  }();
  return settings;
}

int32_t GetRangeStart() { return CounterSettings().RangeStart; }
int32_t GetRangeIndex() { return CounterSettings().RangeIndex; }
int32_t GetRangeMax() { return CounterSettings().RangeMax; }

}  // namespace kuv
