/*
 * Keeps named items in order, ignoring case, by searching for a name's place and inserting a new
 * item there when it is missing.
 */
#include "dimmod/md_serialize_tables.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

template <class T>
T& TSortedNamedList<T>::Find(std::string_view name) {
  auto at = std::lower_bound(items_.begin(), items_.end(), name,
                             [](const std::unique_ptr<T>& item, std::string_view key) {
                               return AnsiCompareText(item->Name, key) < 0;
                             });
  if (at != items_.end() && AnsiCompareText((*at)->Name, name) == 0) return **at;
  // An insert moves the owning pointers, not the items, so references returned earlier stay valid.
  return **items_.insert(at, std::make_unique<T>(std::string(name)));
}

template <class T>
std::vector<std::string> TSortedNamedList<T>::Names() const {
  std::vector<std::string> names;
  for (const auto& item : items_) names.push_back(item->Name);
  return names;
}

// The template bodies are visible here alone, so an item type used elsewhere needs its
// instantiation here.
template class TSortedNamedList<TSerializeField>;
template class TSortedNamedList<TSerializeTbls>;

}  // namespace kuv::MDModel
