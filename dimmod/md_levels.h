#pragma once
// The levels of an object: groups of attributes with a key, a display and a
// code attribute; one of them is the object's main level.
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"

namespace kuv::MDModel {

class TMDO;

class TMDOLevel {
 public:
  explicit TMDOLevel(TMDO* owner = nullptr) : Owner(owner) {}
  void SetCaption(std::string_view caption) { Caption = std::string(caption); }
  // Setting makes this the owner's main level; clearing leaves the owner's main level.
  void SetMain(bool main);

  TMDO* Owner;
  bool Main = false;
  std::string Caption;
  std::string Name;
  std::string OwnerAttribute;  // full names of attributes
  std::string KeyAttribute;
  std::string DisplayAttribute;
  std::string CodeAttribute;
  std::string TableName;
  std::string Path;
  bool HasCaptions = false;
  bool CaptionFlag = false;
};

class TMDOLevelList : public TItemList<TMDOLevel> {
 public:
  explicit TMDOLevelList(TMDO* owner) : Owner(owner) {}
  TMDOLevel& AddLevel();
  TMDOLevel* FindLevel(std::string_view name) const;
  // Raises "Dimension Level <name> not found".
  TMDOLevel& LevelByName(std::string_view name) const;
  TMDOLevel& GetItem(int index) const { return Item(index); }

  TMDO* Owner;
};

}  // namespace kuv::MDModel
