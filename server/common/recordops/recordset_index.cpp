#include "server/common/recordops/recordset_index.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

TkuvRecordsetIndex::TkuvRecordsetIndex(std::vector<std::string> names, int32_t count, bool temporary)
    : THashList(count), names_(std::move(names)), temporary_(temporary) {
  SetCompareMode(THashCompare::Exact);
  SetOwnership(THashOwnership::None);
  SetDuplicates(THashDuplicates::Ignore);
}

bool TkuvRecordsetIndex::Covers(const std::vector<std::string>& names) const {
  if (names.size() != names_.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& own) { return AnsiSameText(own, name); });
  });
}

void TkuvRecordsetIndex::Build(TkuvRecordset& recordset) {
  Clear();
  SetCapacity(recordset.RecordCount());
  layout_ = SearchKeyLayout(recordset, names_);
  std::vector<int32_t> fields;
  for (const TKeyPart& part : layout_.Parts) fields.push_back(part.Field);
  // Read by a scanner of its own where it can: only the key's fields, and
  // the current record stays where it is.
  int32_t current = recordset.Current();
  TRecordReader reader(recordset, fields, true);
  // A batch of keys at a time: their buckets are asked of the memory before
  // they are used, so that the misses of a large index overlap.
  constexpr int32_t kBatch = 16;
  std::vector<std::string> keys(kBatch);
  const int32_t count = recordset.RecordCount();
  for (int32_t first = 0; first < count; first += kBatch) {
    const int32_t batch = std::min(kBatch, count - first);
    for (int32_t i = 0; i < batch; ++i) {
      reader.Read(first + i);
      ReaderSearchKey(reader, layout_, keys[static_cast<size_t>(i)]);
      PrefetchBucket(keys[static_cast<size_t>(i)]);
    }
    // The first record with a key wins (duplicates are ignored).
    for (int32_t i = 0; i < batch; ++i) {
      Add(keys[static_cast<size_t>(i)], reinterpret_cast<void*>(static_cast<intptr_t>(first + i)));
    }
  }
  if (!reader.Scans()) recordset.GoTo(current);
}

int32_t TkuvRecordsetIndex::Lookup(const std::string& key) const {
  void* data = nullptr;
  if (!Find(key, data)) return -1;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

TkuvRecordsetIndex* FindIndex(TkuvRecordset& recordset, const std::vector<std::string>& names) {
  for (auto& index : Ops(recordset).Indexes) {
    if (index->Covers(names)) return index.get();
  }
  return nullptr;
}

TkuvRecordsetIndex& AddIndex(TkuvRecordset& recordset, const std::vector<std::string>& names, bool rebuild,
                             bool temporary) {
  if (TkuvRecordsetIndex* found = FindIndex(recordset, names)) {
    if (rebuild) {
      try {
        found->Build(recordset);
      } catch (...) {
        RemoveIndex(recordset, *found);
        throw;
      }
    }
    return *found;
  }
  auto index = std::make_unique<TkuvRecordsetIndex>(names, recordset.RecordCount(), temporary);
  index->Build(recordset);
  auto& indexes = Ops(recordset).Indexes;
  indexes.push_back(std::move(index));
  return *indexes.back();
}

void DropTemporaryIndexes(TkuvRecordset& recordset) {
  std::erase_if(Ops(recordset).Indexes, [](const auto& index) { return index->Temporary(); });
}

void RebuildIndexes(TkuvRecordset& recordset) {
  for (auto& index : Ops(recordset).Indexes) index->Build(recordset);
}

void RemoveIndex(TkuvRecordset& recordset, TkuvRecordsetIndex& index) {
  std::erase_if(Ops(recordset).Indexes, [&](const auto& own) { return own.get() == &index; });
}

}  // namespace kuv
