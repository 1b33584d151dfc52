#pragma once
// The levels a measure member is computed over, as its "{l: ...}" block
// names them: a direction, a level name and two flags.
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"

namespace kuv::MDModel {

class TMDMeasureLevel {
 public:
  std::string Direction;  // "<", ">" or empty
  std::string LevelName;
  bool Exclude = false;
  bool IgnoreFilter = false;
};

class TMDMeasureLevelList : public TItemList<TMDMeasureLevel> {
 public:
  TMDMeasureLevel& AddLevel() { return AddItem(); }
  void Assign(const TMDMeasureLevelList& source);
  // Some level named like name before its first "." excludes itself.
  bool HasExcluded(std::string_view name) const;
};

}  // namespace kuv::MDModel
