/*
 * Tracks collapsed groups by a key text built from their values, so equal values find the same
 * entry again.
 */
#include "client/grids/group_item.h"

namespace kuv {

std::string GroupKeyText(const std::vector<Variant>& values) {
  std::string key;
  for (const Variant& value : values) key += value.ToString() + "|";
  return key;
}

void TGroupItem::Toggle(std::vector<std::string> keyNames, const std::vector<Variant>& values) {
  KeyNames = std::move(keyNames);
  const std::string key = GroupKeyText(values);
  // erase returns 0 if the key was absent: the group was expanded and now collapses.
  if (Collapsed.erase(key) == 0) Collapsed[key] = TCollapsedGroupInfo{values};
}

}  // namespace kuv
