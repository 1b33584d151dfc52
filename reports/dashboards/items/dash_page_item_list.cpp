/*
 * Keeps page items in insertion order as uncounted pointers, each stored beside its component.
 * IndexOf decides identity for both Add and Remove, so an item appears once whichever interface
 * pointer is used. Forget compares the stored component alone.
 */
#include "reports/dashboards/items/dash_page_item_list.h"

#include <algorithm>

#include "reports/model/interfaced_object_list.h"

namespace kuv::Reports {

IntfPtr<IMDPageItem> TMDOIMDPageItemList::Get(int32_t index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return IntfPtr<IMDPageItem>(items_[static_cast<size_t>(index)].Item);
}

void TMDOIMDPageItemList::Add(IMDPageItem* item) {
  if (!item || IndexOf(item) >= 0) return;
  // The component is read now, while the item is alive, because Forget must later find the entry
  // without calling the item.
  items_.push_back({item, item->GetObject()});
}

int32_t TMDOIMDPageItemList::IndexOf(IMDPageItem* item) const {
  if (!item) return -1;
  const TComponent* object = item->GetObject();
  const auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const TEntry& e) { return e.Item == item || (object && e.Object == object); });
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TMDOIMDPageItemList::Remove(IMDPageItem* item) {
  if (const int32_t index = IndexOf(item); index >= 0) items_.erase(items_.begin() + index);
}

void TMDOIMDPageItemList::Forget(const TComponent* component) {
  if (!component) return;
  std::erase_if(items_, [component](const TEntry& e) { return e.Object == component; });
}

}  // namespace kuv::Reports
