#pragma once
// Small parts of an object: its mappings (a table alias and the interface
// that supplies its column captions) and its recursions (parent-child
// hierarchies).
#include <string>

#include "dimmod/md_item_list.h"

namespace kuv::MDModel {

class TkuvMapping {
 public:
  std::string Alias;
  std::string Name;
};

class TkuvMappingsList : public TItemList<TkuvMapping> {
 public:
  TkuvMapping& AddMapping() { return AddItem(); }
};

class TRecursionItem {
 public:
  std::string Parent;
  std::string Child;
};

class TRecursion : public TItemList<TRecursionItem> {
 public:
  TRecursionItem& AddRecursionItem() { return AddItem(); }
};

}  // namespace kuv::MDModel
