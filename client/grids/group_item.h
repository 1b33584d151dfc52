#pragma once
// The grouping state of one group field of the data grid: the collapsed
// groups of its level, each known by the values of the group fields from the
// outermost down to this one.
#include <map>
#include <string>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

struct TCollapsedGroupInfo {
  std::vector<Variant> Values;  // one per entry of KeyNames
};

class TGroupItem {
 public:
  // The group fields from the outermost down to this one's level.
  std::vector<std::string> KeyNames;
  // By key text, kept sorted.
  std::map<std::string, TCollapsedGroupInfo> Collapsed;

  // Collapses the group of these key values, or expands it when collapsed.
  void Toggle(std::vector<std::string> keyNames, const std::vector<Variant>& values);
};

// Each value as text followed by "|".
std::string GroupKeyText(const std::vector<Variant>& values);

}  // namespace kuv
