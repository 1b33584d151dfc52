/*
 * Adding and joining share one walk over the packed bytes: adding stops it at the first match,
 * joining lets it reach the end.
 */
#include "server/common/recordops/list_items.h"

#include <cstdint>
#include <cstring>

namespace kuv {

namespace {
// Calls visit(text) for each item until it returns true; whether one did.
template <class TVisit>
bool VisitListItems(std::string_view items, TVisit visit) {
  size_t at = 0;
  while (at + sizeof(uint32_t) <= items.size()) {
    uint32_t length;
    std::memcpy(&length, items.data() + at, sizeof length);
    at += sizeof length;
    // For an empty last item, at equals the size here, which substr accepts.
    if (visit(items.substr(at, length))) return true;
    at += length;
  }
  return false;
}
}  // namespace

void AddListItem(std::string& items, std::string_view text) {
  if (VisitListItems(items, [&](std::string_view item) { return item == text; })) return;
  auto length = static_cast<uint32_t>(text.size());
  items.append(reinterpret_cast<const char*>(&length), sizeof length);
  items.append(text);
}

std::string JoinListItems(std::string_view items) {
  std::string joined;
  bool first = true;
  VisitListItems(items, [&](std::string_view item) {
    // A flag rather than joined.empty(), since an empty first text still needs its comma: "" then
    // "a" gives ",a".
    if (!first) joined += ',';
    joined += item;
    first = false;
    return false;
  });
  return joined;
}

}  // namespace kuv
