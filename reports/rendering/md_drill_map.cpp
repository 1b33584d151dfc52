/*
 * Numbers the cells added during a write and keeps each as a small record pointing into two shared
 * stores, one of distinct keys and one of record-number chains. BeginWrite has to come before
 * AddEntry, which interns the key and hands the entry to Append; loading goes through Append too,
 * without write mode. Entry rebuilds the full form from the stores, and saving works from those
 * rebuilt copies.
 */
#include "reports/rendering/md_drill_map.h"

#include "platform/core/exception.h"
#include "reports/rendering/md_index_stream.h"

namespace kuv::Reports {

void TMDDrillMap::BeginWrite(bool keep) {
  // Clear sets keep_ back to true, so the caller's choice has to be stored after it.
  Clear();
  keep_ = keep;
  writeMode_ = wmWriting;
}

int32_t TMDDrillMap::AddEntry(const std::string& key, const TMDDrillPosition& position, int32_t fieldNumber) {
  if (writeMode_ != wmWriting) throw Exception("Can not add a item. The DrillMap is not in write mode.");
  if (!keep_) return int32_t(unkept_++);
  Append({KeyIndex(key), fieldNumber, position});
  return int32_t(count_) - 1;
}

void TMDDrillMap::Append(const TMDDrillEntry& entry) {
  // All blocks are full exactly when this holds: entry 1024 opens the second block and lands in
  // its slot 0.
  if (count_ == blocks_.size() * kBlockEntries) blocks_.push_back(std::make_unique<TKeptEntry[]>(kBlockEntries));
  const size_t index = count_++;
  blocks_[index / kBlockEntries][index % kBlockEntries] = {entry.KeyIndex, entry.FieldNumber,
                                                          PositionOf(entry.Position)};
}

// {1, 0, 3} is stored as 3, 1, 0, 3, and a chain of zeros as a lone 0. Only the last stored chain
// is compared, so one that returns after another is stored again.
uint32_t TMDDrillMap::PositionOf(const TMDDrillPosition& position) {
  size_t used = kDrillPositions;
  while (used > 0 && position[used - 1] == 0) --used;
  auto sameAsLast = [&] {
    // After Clear lastPosition_ is 0 with nothing stored there, hence the test for empty first.
    if (positions_.empty() || size_t(positions_[lastPosition_]) != used) return false;
    for (size_t i = 0; i < used; ++i)
      if (positions_[lastPosition_ + 1 + i] != position[i]) return false;
    return true;
  };
  if (sameAsLast()) return lastPosition_;
  lastPosition_ = uint32_t(positions_.size());
  positions_.push_back(int64_t(used));
  positions_.insert(positions_.end(), position.begin(), position.begin() + std::ptrdiff_t(used));
  return lastPosition_;
}

TMDDrillEntry TMDDrillMap::Entry(int32_t index) const {
  if (index < 0 || size_t(index) >= count_) throw std::out_of_range("drill entry " + std::to_string(index));
  const TKeptEntry& kept = Kept(size_t(index));
  TMDDrillEntry entry{kept.KeyIndex, kept.FieldNumber, {}};
  const size_t used = size_t(positions_[kept.Position]);
  for (size_t i = 0; i < used; ++i) entry.Position[i] = positions_[kept.Position + 1 + i];
  return entry;
}

int32_t TMDDrillMap::KeyIndex(const std::string& key) {
  // This compares exactly, while the map ignores case: a key in another case misses here, yet gets
  // the same index and keeps its first spelling.
  if (lastKeyIndex_ >= 0 && keyByIndex_[size_t(lastKeyIndex_)] == key) return lastKeyIndex_;
  auto [found, added] = keys_.try_emplace(key, int32_t(keys_.size()));
  if (added) keyByIndex_.push_back(key);
  return lastKeyIndex_ = found->second;
}

void TMDDrillMap::Clear() {
  lastKeyIndex_ = -1;
  keys_.clear();
  keyByIndex_.clear();
  blocks_.clear();
  positions_.clear();
  lastPosition_ = 0;
  count_ = 0;
  unkept_ = 0;
  keep_ = true;
}

void TMDDrillMap::SaveToStream(TStream& stream) const {
  // With B used first and A second, the walk meets A (index 1) and then B (index 0), giving {1,
  // 0}.
  std::vector<int32_t> sortedPlace(keys_.size());
  WriteInt32(stream, KeyCount());
  int32_t place = 0;
  for (const auto& [key, index] : keys_) {
    sortedPlace[size_t(index)] = place++;
    WriteText(stream, key);
  }
  WriteInt32(stream, Count());
  for (int32_t i = 0; i < Count(); ++i) {
    TMDDrillEntry entry = Entry(i);
    entry.KeyIndex = sortedPlace[size_t(entry.KeyIndex)];
    stream.WriteBuffer(&entry, sizeof entry);
  }
}

void TMDDrillMap::LoadFromStream(TStream& stream) {
  Clear();
  try {
    ReadMap(stream);
  } catch (...) {
    Clear();
    throw;
  }
}

void TMDDrillMap::ReadMap(TStream& stream) {
  TMDCheckedReader reader(stream, "Invalid drill map");
  for (int32_t i = reader.ReadCount(sizeof(int32_t)); i > 0; --i) {
    std::string key = reader.ReadText();
    // The count is taken before the insertion, so it equals the key's coming place in keyByIndex_.
    if (!keys_.try_emplace(key, KeyCount()).second) reader.Fail();
    keyByIndex_.push_back(std::move(key));
  }
  for (int32_t i = reader.ReadCount(sizeof(TMDDrillEntry)); i > 0; --i) {
    TMDDrillEntry entry;
    reader.Read(&entry, sizeof entry);
    if (entry.KeyIndex < 0 || entry.KeyIndex >= KeyCount()) reader.Fail();
    Append(entry);
  }
}

}  // namespace kuv::Reports
