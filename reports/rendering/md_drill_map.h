#pragma once
// TMDDrillMap: links drawn cells back to data. Each entry names the data
// set path (its key), the record numbers of the data-set chain and the
// field a cell shows; the cell's page object carries the entry's number.
//
// Stream form (integers little-endian):
//   key count      int32
//   keys           in sorted order: int32 length n, n bytes
//   entry count    int32
//   entries        88 bytes each, in order of addition:
//     0   int32    key index: the key's place in the sorted list written
//     4   int32    field number of the shown field in its data set
//     8   10 x int64  record numbers of the data-set chain, outermost
//                  first; places beyond the chain hold 0
//
// In memory a key's index is the order of its first use; on writing each
// entry's index becomes its key's sorted place, so that a reader can tell
// which key an entry means.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/component.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"

namespace kuv::Reports {

inline constexpr int32_t kDrillPositions = 10;
using TMDDrillPosition = std::array<int64_t, kDrillPositions>;

struct TMDDrillEntry {
  int32_t KeyIndex = 0;
  int32_t FieldNumber = 0;
  TMDDrillPosition Position{};
};
static_assert(sizeof(TMDDrillEntry) == 88, "the entry is written as it lies in memory");

class TMDDrillMap : public TComponent {
 public:
  // Write modes.
  static constexpr uint8_t wmIdle = 0;
  static constexpr uint8_t wmWriting = 2;

  // Frees all entries and keys and enters write mode. Without keep, entries
  // are numbered as ever but none is kept (Count stays 0): a run whose
  // pages go straight to PDF draws the same cells, and nothing reads its
  // entries (75,000 of 88 bytes over 20,000 sales).
  void BeginWrite(bool keep = true);
  void EndWrite() { writeMode_ = wmIdle; }
  uint8_t WriteMode() const { return writeMode_; }
  // Outside write mode raises "Can not add a item. The DrillMap is not in
  // write mode."; answers the new entry's index.
  int32_t AddEntry(const std::string& key, const TMDDrillPosition& position, int32_t fieldNumber);
  void Clear();

  int32_t KeyCount() const { return int32_t(keys_.size()); }
  int32_t Count() const { return int32_t(count_); }
  TMDDrillEntry Entry(int32_t index) const;
  // The entry's string: its index in decimal.
  std::string EntryName(int32_t index) const { return std::to_string(index); }
  // The key an entry names.
  const std::string& EntryKey(int32_t index) const { return keyByIndex_.at(size_t(Entry(index).KeyIndex)); }

  void SaveToStream(TStream& stream) const;
  // Replaces the map; indexes read become the keys' sorted places. Every
  // count and length is checked against the bytes left, and every index
  // against the keys; a damaged form raises "Invalid drill map".
  void LoadFromStream(TStream& stream);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDDrillMap");
    TComponent::AddClassNames(names);
  }

 private:
  struct TKeyLess {
    bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
  };
  void ReadMap(TStream& stream);
  // The key's index, added when new.
  int32_t KeyIndex(const std::string& key);
  void Append(const TMDDrillEntry& entry);

  // An entry as kept: where its record numbers lie in positions_. There a
  // chain's numbers up to its last one not 0 follow their count, and the
  // cells of one record share them: about 12 bytes a cell and 16 a record
  // where a whole entry takes 88 (over 20,000 sales, 75,000 cells).
  struct TKeptEntry {
    int32_t KeyIndex;
    int32_t FieldNumber;
    uint32_t Position;
  };
  const TKeptEntry& Kept(size_t index) const { return blocks_[index / kBlockEntries][index % kBlockEntries]; }
  // Where the chain's numbers lie, added unless they are the last added.
  uint32_t PositionOf(const TMDDrillPosition& position);

  std::map<std::string, int32_t, TKeyLess> keys_;  // sorted, with the index of first use
  std::vector<std::string> keyByIndex_;
  // The cells of one dataset add their entries in runs of one key: the
  // last key used answers them without a search of the map.
  int32_t lastKeyIndex_ = -1;
  // The entries in blocks, the numbers in a deque's pieces: a long
  // report's map grows without moving them or holding room for as many
  // again, as one array would.
  static constexpr size_t kBlockEntries = 1024;
  std::vector<std::unique_ptr<TKeptEntry[]>> blocks_;
  std::deque<int64_t> positions_;
  uint32_t lastPosition_ = 0;
  size_t count_ = 0;
  // Entries numbered and not kept (BeginWrite without keep).
  size_t unkept_ = 0;
  bool keep_ = true;
  uint8_t writeMode_ = wmIdle;
};

}  // namespace kuv::Reports
