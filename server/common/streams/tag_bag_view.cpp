#include "server/common/streams/tag_bag_view.h"

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// The bag's integers: 32 bits, little-endian.
uint32_t GetUInt32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

void PutUInt32(char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(value >> (8 * i));
}

// Reads an int32 at at; false past the end.
bool ReadLength(std::string_view bytes, size_t& at, int64_t& value, bool isSigned) {
  if (bytes.size() - at < 4) return false;
  const uint32_t raw = GetUInt32(bytes.data() + at);
  value = isSigned ? static_cast<int64_t>(static_cast<int32_t>(raw)) : static_cast<int64_t>(raw);
  at += 4;
  return true;
}

// A length and that many bytes; false when they do not fit.
bool ReadBlock(std::string_view bytes, size_t& at, std::string_view& block, bool isSigned) {
  int64_t length = 0;
  if (!ReadLength(bytes, at, length, isSigned) || length < 0 || static_cast<uint64_t>(length) > bytes.size() - at)
    return false;
  block = bytes.substr(at, static_cast<size_t>(length));
  at += static_cast<size_t>(length);
  return true;
}

}  // namespace

std::optional<TTagBagView> TTagBagView::Of(std::string_view bytes) {
  TTagBagView view;
  size_t at = 0;
  int64_t count = 0;
  if (!ReadLength(bytes, at, count, true) || count < 0) return std::nullopt;
  for (int64_t i = 0; i < count; ++i) {
    TEntry entry{};
    entry.Begin = at;
    // A name's length is signed, a value's unsigned, as the bag reads them.
    if (!ReadBlock(bytes, at, entry.Name, true) || !ReadBlock(bytes, at, entry.Value, false)) return std::nullopt;
    entry.End = at;
    view.entries_.push_back(entry);
  }
  if (at != bytes.size()) return std::nullopt;
  return view;
}

std::optional<std::string_view> TTagBagView::Find(std::string_view name) const {
  for (const TEntry& e : entries_)
    if (AnsiSameText(e.Name, name)) return e.Value;
  return std::nullopt;
}

std::string TagOfSavedBag(std::string_view bag, std::string_view name) {
  std::optional<TTagBagView> view = TTagBagView::Of(bag);
  std::optional<std::string_view> value = view ? view->Find(name) : std::nullopt;
  return value ? std::string(*value) : std::string();
}

std::optional<std::string> TakeTagOfSavedBag(std::string& bag, std::string_view name) {
  std::optional<TTagBagView> view = TTagBagView::Of(bag);
  std::optional<std::string_view> found = view ? view->Find(name) : std::nullopt;
  if (!found) return std::nullopt;
  std::string value(*found);
  const std::vector<TTagBagView::TEntry>& entries = view->Entries();
  int32_t left = static_cast<int32_t>(entries.size());
  // Back to front, so that the offsets before each cut hold.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (!AnsiSameText(e->Name, name)) continue;
    bag.erase(e->Begin, e->End - e->Begin);
    --left;
  }
  if (left == 0) bag.clear();
  else PutUInt32(bag.data(), static_cast<uint32_t>(left));
  return value;
}

}  // namespace kuv
