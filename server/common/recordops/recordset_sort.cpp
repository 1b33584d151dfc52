#include "server/common/recordops/recordset_sort.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "server/common/recordops/byte_order_key.h"
#include "server/common/recordops/fix_rec_sort.h"
#include "server/common/recordops/index_streams.h"
#include "server/common/recordops/key_comparers.h"
#include "server/common/recordops/radix_sort.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/sort_record.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
int32_t DefaultCompare(void*, const uint8_t* a, const uint8_t* b) { return CompareKeysDefault(a, b); }

struct TSortViews {
  TSortRecord A;
  TSortRecord B;
};

int32_t CustomCompare(void* context, const uint8_t* a, const uint8_t* b) {
  auto* views = static_cast<TSortViews*>(context);
  views->A.SetKey(a);
  views->B.SetKey(b);
  return views->A.Recordset().CompareRecords(views->A, views->B);
}

// Calls put with the sort key of every record in index order, its entry
// first, until put answers false; Current comes back afterwards.
template <class Put>
void VisitKeys(TkuvRecordset& recordset, const std::vector<TSortFieldDesc>& descs, Put put) {
  std::vector<uint8_t> key(static_cast<size_t>(SortKeySize(descs)));
  int32_t current = recordset.Current();
  TIndexEntryReader entries(recordset);
  std::vector<int32_t> fields;
  for (const TSortFieldDesc& desc : descs) fields.push_back(desc.Field);
  TRecordReader record(recordset, fields);
  for (int32_t i = 0, count = recordset.RecordCount(); i < count; ++i) {
    record.Read(i);
    FillSortKey(record, descs, key.data());
    std::copy_n(entries.Entry(i), kSortKeyEntryBytes, key.data());
    if (!put(key.data())) break;
  }
  recordset.GoTo(current);
}

std::unique_ptr<TkuvStream> BuildKeys(TkuvRecordset& recordset, const std::vector<TSortFieldDesc>& descs) {
  int32_t keySize = SortKeySize(descs);
  std::unique_ptr<TkuvStream> keys = NewWorkStream(recordset.RecordCount() * int64_t{keySize}, recordset.Data().GetSize());
  VisitKeys(recordset, descs, [&](const uint8_t* key) {
    keys->WriteBuffer(key, keySize);
    return true;
  });
  return keys;
}

// An index stream written from the entries of sorted records, in batches.
class TIndexOfRecords {
 public:
  explicit TIndexOfRecords(int64_t count)
      : index_(NewWorkStream(count * kSortKeyEntryBytes, count * kSortKeyEntryBytes * 100)) {}
  // Records of recordSize bytes with their entry at entryAt.
  void Add(const uint8_t* records, int64_t n, int32_t recordSize, int32_t entryAt) {
    entries_.resize(static_cast<size_t>(n * kSortKeyEntryBytes));
    for (int64_t i = 0; i < n; ++i) {
      std::copy_n(records + i * recordSize + entryAt, kSortKeyEntryBytes, entries_.data() + i * kSortKeyEntryBytes);
    }
    index_->WriteBuffer(entries_.data(), n * kSortKeyEntryBytes);
  }
  std::unique_ptr<TkuvStream> Take() { return std::move(index_); }

  static constexpr int64_t kBatch = 4096;

 private:
  std::unique_ptr<TkuvStream> index_;
  std::vector<uint8_t> entries_;
};

// The index in the order of the sorted keys.
std::unique_ptr<TkuvStream> IndexOfKeys(TStream& sorted, int32_t keySize, int64_t count) {
  TIndexOfRecords index(count);
  std::vector<uint8_t> keys(static_cast<size_t>(TIndexOfRecords::kBatch * keySize));
  sorted.SetPosition(0);
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(TIndexOfRecords::kBatch, count - done);
    sorted.ReadBuffer(keys.data(), n * keySize);
    index.Add(keys.data(), n, keySize, 0);
    done += n;
  }
  return index.Take();
}

std::atomic<int64_t> gRadixSortBudget{
    static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 16};

// The index sorted in memory by a radix sort of keys in byte order, the
// record's entry after its key; null when the layout has no byte order, the
// records and their scratch pass the budget, or a value has no byte order.
std::unique_ptr<TkuvStream> RadixOrder(TkuvRecordset& recordset, const std::vector<TSortFieldDesc>& descs) {
  std::optional<TByteOrderKey> layout = TByteOrderKey::For(descs);
  if (!layout) return nullptr;
  int32_t recordSize = (layout->Size() + kSortKeyEntryBytes + 7) / 8 * 8;
  int64_t count = recordset.RecordCount();
  if (recordSize > kRadixRecordMaxBytes || 2 * count * recordSize > RadixSortBudget()) return nullptr;
  TRadixBuffer records(static_cast<size_t>(count * recordSize));
  uint8_t* next = records.Bytes();
  bool encoded = true;
  const int32_t entryAt = layout->Size();
  VisitKeys(recordset, descs, [&](const uint8_t* key) {
    if (!layout->Encode(key, next)) return encoded = false;
    std::memcpy(next + entryAt, key, kSortKeyEntryBytes);
    std::memset(next + entryAt + kSortKeyEntryBytes, 0, static_cast<size_t>(recordSize - entryAt - kSortKeyEntryBytes));
    next += recordSize;
    return true;
  });
  if (!encoded) return nullptr;
  RadixSortRecords(records.Bytes(), count, recordSize, entryAt);
  TIndexOfRecords index(count);
  for (int64_t done = 0; done < count; done += TIndexOfRecords::kBatch) {
    index.Add(records.Bytes() + done * recordSize, std::min(TIndexOfRecords::kBatch, count - done), recordSize, entryAt);
  }
  return index.Take();
}

// The index sorted by compare through TFixRecSort, which works for any
// number of keys: its runs go to a file past its run size.
std::unique_ptr<TkuvStream> ComparisonOrder(TkuvRecordset& recordset, int32_t keySize, TKeyCompare compare, void* context) {
  std::unique_ptr<TkuvStream> keys = BuildKeys(recordset, CurrentSortDescs());
  if (compare == DefaultCompare) {
    if (TKeyCompare layout = LayoutKeyCompare(CurrentSortDescs())) compare = layout;
  }
  std::unique_ptr<TStream> sorted;
  TFixRecSort(keySize).Sort(*keys, sorted, context, compare);
  keys.reset();
  return IndexOfKeys(*sorted, keySize, recordset.RecordCount());
}
}  // namespace

void SetRadixSortBudget(int64_t bytes) { gRadixSortBudget = bytes; }

int64_t RadixSortBudget() { return gRadixSortBudget; }

int32_t VirtualCompareKeys(void* context, const uint8_t* a, const uint8_t* b) {
  return static_cast<TkuvRecordset*>(context)->CompareKeys(a, b);
}

std::unique_ptr<TkuvStream> Order(TkuvRecordset& recordset, const std::vector<std::string>& names, TKeyCompare compare, void* context) {
  std::vector<TSortFieldDesc> descs = SortFieldDescs(recordset, names);
  int32_t keySize = SortKeySize(descs);
  TSortDescsScope scope(std::move(descs));
  if (recordset.Appending()) recordset.PostPending();
  // One record or none is in order already.
  if (recordset.RecordCount() < 2) return nullptr;
  std::unique_ptr<TkuvStream> index;
  if (compare == DefaultCompare) index = RadixOrder(recordset, CurrentSortDescs());
  if (!index) index = ComparisonOrder(recordset, keySize, compare, context);
  std::unique_ptr<TkuvStream> replaced = recordset.ExchangeIndex(std::move(index));
  recordset.RecountRecords();
  return replaced;
}

void Sort(TkuvRecordset& recordset, const std::vector<std::string>& names, bool virtualCompare) {
  DropTemporaryIndexes(recordset);
  if (virtualCompare) Order(recordset, names, VirtualCompareKeys, &recordset);
  else Order(recordset, names, DefaultCompare, nullptr);
  Ops(recordset).SortFields = names;
}

std::vector<std::string> KeysThenPreviousOrder(TkuvRecordset& recordset, const std::vector<std::string>& keys) {
  std::vector<std::string> names = keys;
  const std::vector<std::string>& previous = Ops(recordset).SortFields;
  if (!previous.empty()) names.insert(names.end(), previous.begin(), previous.end() - 1);
  return names;
}

void SortCustom(TkuvRecordset& recordset, const std::vector<std::string>& names) {
  TSortViews views{TSortRecord(recordset, names, CurrentSortDescs()), TSortRecord(recordset, names, CurrentSortDescs())};
  Order(recordset, names, CustomCompare, &views);
  Ops(recordset).SortFields = names;
}

}  // namespace kuv
