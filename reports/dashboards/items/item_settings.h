#pragma once
// The settings an item offers its editor: named fields with caption, kind
// ('A' text, 'N' number) and size, and their values by field name. A list
// field offers entries (key, caption) to choose one or, multi-select, several.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/values/variant.h"

namespace kuv::Reports {

using TSettingEntries = std::vector<std::pair<std::string, std::string>>;

struct TItemSettingField {
  std::string Name;
  std::string Caption;
  char Kind = 'A';
  int32_t Size = 0;
  bool List = false;
  bool MultiSelect = false;
  TSettingEntries Entries = {};
};

struct TItemSettings {
  std::vector<TItemSettingField> Fields;
  std::map<std::string, Variant> Values;
};

}  // namespace kuv::Reports
