#include "reports/rendering/md_drill_map.h"

#include "platform/core/exception.h"
#include "reports/rendering/md_index_stream.h"

namespace kuv::Reports {

void TMDDrillMap::BeginWrite(bool keep) {
  Clear();
  keep_ = keep;
  writeMode_ = wmWriting;
}

int32_t TMDDrillMap::AddEntry(const std::string& key, const TMDDrillPosition& position, int32_t fieldNumber) {
  if (writeMode_ != wmWriting) throw Exception("Can not add a item. The DrillMap is not in write mode.");
  if (!keep_) return int32_t(unkept_++);
  Append() = {KeyIndex(key), fieldNumber, position};
  return int32_t(count_) - 1;
}

TMDDrillEntry& TMDDrillMap::Append() {
  if (count_ == blocks_.size() * kBlockEntries) blocks_.push_back(std::make_unique<TMDDrillEntry[]>(kBlockEntries));
  const size_t index = count_++;
  return blocks_[index / kBlockEntries][index % kBlockEntries];
}

int32_t TMDDrillMap::KeyIndex(const std::string& key) {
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
  count_ = 0;
  unkept_ = 0;
  keep_ = true;
}

void TMDDrillMap::SaveToStream(TStream& stream) const {
  std::vector<int32_t> sortedPlace(keys_.size());
  WriteInt32(stream, KeyCount());
  int32_t place = 0;
  for (const auto& [key, index] : keys_) {
    sortedPlace[size_t(index)] = place++;
    WriteText(stream, key);
  }
  WriteInt32(stream, Count());
  for (size_t i = 0; i < count_; ++i) {
    TMDDrillEntry entry = Slot(i);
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
    if (!keys_.try_emplace(key, KeyCount()).second) reader.Fail();
    keyByIndex_.push_back(std::move(key));
  }
  for (int32_t i = reader.ReadCount(sizeof(TMDDrillEntry)); i > 0; --i) {
    TMDDrillEntry& entry = Append();
    reader.Read(&entry, sizeof entry);
    if (entry.KeyIndex < 0 || entry.KeyIndex >= KeyCount()) reader.Fail();
  }
}

}  // namespace kuv::Reports
