/*
 * Keeps named objects in one list sorted by AnsiCompareText, so that a name is found by binary
 * search. Adding, finding and IndexOf share LowerBound and must keep to that same order. The list
 * owns its objects, and an index holds only until the next insertion or deletion before it.
 */
#include "dimmod/md_object_sets.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// The first entry not ordered before the name.
template <class Items>
auto LowerBound(Items& items, std::string_view name) {
  return std::lower_bound(items.begin(), items.end(), name,
                          [](const auto& entry, std::string_view n) { return AnsiCompareText(entry.first, n) < 0; });
}

}  // namespace

int TMDONamedItems::AddObject(std::string_view fullName, std::unique_ptr<TObject> item) {
  auto at = LowerBound(items_, fullName);
  const int index = static_cast<int>(at - items_.begin());
  // A name that compares equal is not added twice: the caller gets the index of the existing
  // entry, and the passed item is destroyed on return.
  if (at != items_.end() && AnsiCompareText(at->first, fullName) == 0) return index;
  items_.emplace(at, std::string(fullName), std::move(item));
  return index;
}

void TMDONamedItems::Delete(int index) {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  items_[index].second.reset();
  items_.erase(items_.begin() + index);
}

void TMDONamedItems::Clear() {
  for (auto& entry : items_) entry.second.reset();
  items_.clear();
}

const std::string& TMDONamedItems::Strings(int index) const { return items_.at(static_cast<size_t>(index)).first; }

// A negative index turns into a huge size_t, so at() throws for it just as for one past the end.
TObject* TMDONamedItems::Objects(int index) const { return items_.at(static_cast<size_t>(index)).second.get(); }

int TMDONamedItems::IndexOf(std::string_view fullName) const {
  auto at = LowerBound(items_, fullName);
  if (at == items_.end() || AnsiCompareText(at->first, fullName) != 0) return -1;
  return static_cast<int>(at - items_.begin());
}

TObject* TMDONamedItems::Find(std::string_view fullName) const {
  const int index = IndexOf(fullName);
  return index < 0 ? nullptr : Objects(index);
}

}  // namespace kuv::MDModel
