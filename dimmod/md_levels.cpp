/*
 * Points an object at a level once that level is set main, gives levels added through the list
 * that list's owner, and finds levels by name ignoring ASCII case, either answering null or
 * raising on a miss.
 */
#include "dimmod/md_levels.h"

#include "dimmod/md_object.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

void TMDOLevel::SetMain(bool main) {
  if (main == Main) return;
  Main = main;
  if (Main && Owner) Owner->MainLevel = this;
}

TMDOLevel& TMDOLevelList::AddLevel() {
  TMDOLevel& level = AddItem();
  level.Owner = Owner;
  return level;
}

TMDOLevel* TMDOLevelList::FindLevel(std::string_view name) const {
  return FindIf([&](const TMDOLevel& level) { return SameTextAscii(level.Name, name); });
}

TMDOLevel& TMDOLevelList::LevelByName(std::string_view name) const {
  TMDOLevel* level = FindLevel(name);
  if (!level) throw Exception("Dimension Level " + std::string(name) + " not found");
  return *level;
}

}  // namespace kuv::MDModel
