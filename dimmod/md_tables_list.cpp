/*
 * Keeps table pointers in insertion order, either owning them or only pointing at them, as the
 * constructor's flag says. AddTable gives each new table the list's Owner, and Clear, which the
 * destructor and Assign also go through, deletes tables only in an owning list. Lookups walk from
 * the front and ignore ASCII case, so the first of several equal entries wins.
 */
#include "dimmod/md_tables_list.h"

#include <algorithm>

#include "dimmod/md_item_list.h"
#include "dimmod/md_tables_schema.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TMDOTablesList::TMDOTablesList(TMDO* owner, bool ownsItems) : Owner(owner), owns_(ownsItems) {}

TMDOTablesList::~TMDOTablesList() { Clear(); }

TTablesSchema& TMDOTablesList::AddTable() {
  auto* table = new TTablesSchema(Owner);
  items_.push_back(table);
  return *table;
}

void TMDOTablesList::Remove(TTablesSchema* table) {
  auto found = std::find(items_.begin(), items_.end(), table);
  if (found != items_.end()) items_.erase(found);
}

void TMDOTablesList::Clear() {
  // A table leaves its universe's registry as it is freed; take ours first.
  std::vector<TTablesSchema*> items = std::move(items_);
  items_.clear();
  if (owns_)
    for (TTablesSchema* table : items) delete table;
}

void TMDOTablesList::Assign(const TMDOTablesList& source) {
  if (&source == this) return;
  Clear();
  // The copies are built for this list's Owner, so they register in its universe and not in the
  // source's.
  for (TTablesSchema* table : source.items_) AddTable().Assign(*table);
}

TTablesSchema& TMDOTablesList::Item(int index) const { return *items_[CheckedIndex(index, Count())]; }

TTablesSchema* TMDOTablesList::FindTable(std::string_view name) const {
  for (TTablesSchema* table : items_)
    if (SameTextAscii(table->TableName, name)) return table;
  return nullptr;
}

int TMDOTablesList::CountWith(std::string_view text) const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [&](TTablesSchema* table) { return SameTextAscii(table->Key, text); }));
}

// The short circuit lowers n only on a match: for the keys a, k, K, NthWith(1, "k") passes k with
// n at 1 and returns K.
TTablesSchema* TMDOTablesList::NthWith(int n, std::string_view text) const {
  for (TTablesSchema* table : items_)
    if (SameTextAscii(table->Key, text) && n-- == 0) return table;
  return nullptr;
}

TTablesSchema* TMDOTablesList::FindByKey(std::string_view key) const { return NthWith(0, key); }

}  // namespace kuv::MDModel
