#pragma once
// The method parameters a measure member gives in its "{p: name=value}"
// block, and the transforms of the universe.
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"

namespace kuv::MDModel {

class TMDMethodParam {
 public:
  std::string Name;
  std::string Value;
};

class TMDMethodParamList : public TItemList<TMDMethodParam> {
 public:
  TMDMethodParam& AddParam() { return AddItem(); }
  // By name, ignoring ASCII case; nullptr when missing.
  TMDMethodParam* FindParam(std::string_view name) const;
};

class TMDTransform {
 public:
  std::string Name;
  std::string Description;
};

class TMDTransformList : public TItemList<TMDTransform> {
 public:
  TMDTransform& AddTransform(std::string_view name);
  TMDTransform* FindTransform(std::string_view name) const;
};

}  // namespace kuv::MDModel
