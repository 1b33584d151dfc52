#include "client/grids/group_item.h"

#include "client/grids/filter_item.h"
#include "server/common/expr/expr_text.h"

namespace kuv {

namespace {

// The null group is matched as null: its text "" would match no row.
std::string KeyLiteral(const Variant& value) { return value.IsNull() ? "null" : FilterLiteral(value.ToString()); }

}  // namespace

std::string GroupKeyText(const std::vector<Variant>& values) {
  std::string key;
  for (const Variant& value : values) key += value.ToString() + "|";
  return key;
}

void TGroupItem::Toggle(std::vector<std::string> keyNames, const std::vector<Variant>& values) {
  KeyNames = std::move(keyNames);
  const std::string key = GroupKeyText(values);
  if (Collapsed.erase(key) == 0) Collapsed[key] = TCollapsedGroupInfo{values};
}

// A group row has "_level" set, so only its details match the negated clause.
std::string CollapseFilter(const std::vector<const TGroupItem*>& items) {
  std::string filter;
  for (const TGroupItem* item : items) {
    for (const auto& [key, info] : item->Collapsed) {
      filter += " not ((_level=null) and ";
      for (size_t i = 0; i < item->KeyNames.size() && i < info.Values.size(); ++i)
        filter += "(" + item->KeyNames[i] + "=" + KeyLiteral(info.Values[i]) + ") and ";
      DropTrailingAnd(filter);
      filter += ") and ";
    }
  }
  DropTrailingAnd(filter);
  return filter;
}

}  // namespace kuv
