/*
 * Appends length-prefixed texts to one byte string and uses each entry's offset as its key.
 * Entries are never moved or removed, so a key stays valid for the life of the map, and the index
 * can be rebuilt by walking the entries from the start.
 */
#include "reports/dashboards/cube/dim_map.h"

#include <cstring>
#include <limits>

#include "platform/core/exception.h"

namespace kuv {

namespace {
constexpr size_t kLengthBytes = sizeof(int32_t);

int32_t LengthAt(const std::string& bytes, size_t at) {
  int32_t length;
  std::memcpy(&length, bytes.data() + at, kLengthBytes);
  return length;
}
}  // namespace

int32_t TkuvDimMap::KeyOf(std::string_view text) {
  if (!indexed_) RebuildIndex();
  // One call both looks the text up and reserves its slot; the 0 is a placeholder until the offset
  // is known.
  auto [entry, added] = index_.try_emplace(std::string(text), 0);
  if (!added) return entry->second;
  if (bytes_.size() + kLengthBytes + text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    // Without this, a later call would find the placeholder and return key 0 for a text that was
    // never stored.
    index_.erase(entry);
    throw Exception("Dimension map full");
  }
  entry->second = static_cast<int32_t>(bytes_.size());
  auto length = static_cast<int32_t>(text.size());
  bytes_.append(reinterpret_cast<const char*>(&length), kLengthBytes);
  bytes_.append(text);
  return entry->second;
}

std::string TkuvDimMap::Text(int64_t key) const {
  // Four bytes must be readable at key before LengthAt copies them.
  bool fits = key >= 0 && static_cast<uint64_t>(key) + kLengthBytes <= bytes_.size();
  int32_t length = fits ? LengthAt(bytes_, static_cast<size_t>(key)) : 0;
  size_t start = static_cast<size_t>(key) + kLengthBytes;
  // For a negative key start has wrapped round, but !fits is tested first and start goes unused.
  if (!fits || (length > 0 && static_cast<size_t>(length) > bytes_.size() - start)) {
    throw Exception("Invalid dimension key " + std::to_string(key));
  }
  return length <= 0 ? std::string() : bytes_.substr(start, static_cast<size_t>(length));
}

void TkuvDimMap::DropIndex() {
  index_.clear();
  indexed_ = false;
}

void TkuvDimMap::RebuildIndex() {
  index_.clear();
  for (size_t at = 0; at + kLengthBytes <= bytes_.size();) {
    auto length = static_cast<size_t>(LengthAt(bytes_, at));
    index_.try_emplace(bytes_.substr(at + kLengthBytes, length), static_cast<int32_t>(at));
    at += kLengthBytes + length;
  }
  indexed_ = true;
}

}  // namespace kuv
