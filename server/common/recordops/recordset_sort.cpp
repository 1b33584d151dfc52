#include "server/common/recordops/recordset_sort.h"

#include <vector>

#include "server/common/recordops/fix_rec_sort.h"
#include "server/common/recordops/index_streams.h"
#include "server/common/recordops/key_comparers.h"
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

// The keys of every record in index order; Current comes back afterwards.
std::unique_ptr<TkuvStream> BuildKeys(TkuvRecordset& recordset, const std::vector<TSortFieldDesc>& descs) {
  int32_t keySize = SortKeySize(descs);
  int64_t count = recordset.RecordCount();
  std::unique_ptr<TkuvStream> keys = NewWorkStream(count * keySize, recordset.Data().GetSize());
  std::vector<uint8_t> key(static_cast<size_t>(keySize));
  int32_t current = recordset.Current();
  TIndexEntryReader entries(recordset.Index());
  std::vector<int32_t> fields;
  for (const TSortFieldDesc& desc : descs) fields.push_back(desc.Field);
  TRecordReader record(recordset, fields);
  for (int32_t i = 0; i < count; ++i) {
    record.Read(i);
    FillSortKey(record, descs, key.data());
    std::copy_n(entries.Entry(i), kSortKeyEntryBytes, key.data());
    keys->WriteBuffer(key.data(), keySize);
  }
  recordset.GoTo(current);
  return keys;
}

// The index in the order of the sorted keys.
std::unique_ptr<TkuvStream> IndexOfKeys(TStream& sorted, int32_t keySize, int64_t count) {
  std::unique_ptr<TkuvStream> index = NewWorkStream(count * kSortKeyEntryBytes, count * kSortKeyEntryBytes * 100);
  constexpr int64_t kBatch = 4096;
  std::vector<uint8_t> keys(static_cast<size_t>(kBatch * keySize));
  std::vector<uint8_t> entries(static_cast<size_t>(kBatch * kSortKeyEntryBytes));
  sorted.SetPosition(0);
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(kBatch, count - done);
    sorted.ReadBuffer(keys.data(), n * keySize);
    for (int64_t i = 0; i < n; ++i) {
      std::copy_n(keys.data() + i * keySize, kSortKeyEntryBytes, entries.data() + i * kSortKeyEntryBytes);
    }
    index->WriteBuffer(entries.data(), n * kSortKeyEntryBytes);
    done += n;
  }
  return index;
}
}  // namespace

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
  std::unique_ptr<TkuvStream> keys = BuildKeys(recordset, CurrentSortDescs());
  if (compare == DefaultCompare) {
    if (TKeyCompare layout = LayoutKeyCompare(CurrentSortDescs())) compare = layout;
  }
  std::unique_ptr<TStream> sorted;
  TFixRecSort(keySize).Sort(*keys, sorted, context, compare);
  keys.reset();
  std::unique_ptr<TkuvStream> replaced = recordset.ExchangeIndex(IndexOfKeys(*sorted, keySize, recordset.RecordCount()));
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
