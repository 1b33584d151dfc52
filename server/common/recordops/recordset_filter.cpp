#include "server/common/recordops/recordset_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "server/common/recordops/calc_engine.h"
#include "server/common/recordops/field_predicate.h"
#include "server/common/recordops/fixed_field_rows.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/record_scanner.h"
#include "server/common/recordops/index_streams.h"
#include "server/common/recordops/number_columns.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/copy_streams.h"

namespace kuv {

namespace {
constexpr int64_t kEntryBytes = 8;

bool Passes(const Variant& value) { return !value.IsEmpty() && !value.IsNull() && value.ToBool(); }

std::unique_ptr<TkuvStream> PassingEntries(TkuvRecordset& recordset, const TFilterTest& test) {
  int64_t count = recordset.RecordCount();
  std::unique_ptr<TkuvStream> index = NewIndexStream(count * kEntryBytes);
  TIndexEntryReader entries(recordset);
  Variant result;
  for (int32_t i = 0; i < count; ++i) {
    recordset.GoTo(i);
    test(result);
    if (Passes(result)) index->WriteBuffer(entries.Entry(i), kEntryBytes);
  }
  return index;
}

// The numbers of a compiled predicate's fields, read from the records where
// they lie, a batch of records at a time, each field's into a column.
class TRecordNumbers {
 public:
  static constexpr auto kBatch = static_cast<size_t>(TNumberColumns::kBatch);
  // Records asked for ahead of their reading, and taken as one run where
  // they lie one after the other, at a time.
  static constexpr size_t kAhead = 32;

  TRecordNumbers(TkuvRecordset& recordset, const TFieldPredicate& predicate)
      : fields_(predicate.Fields()), scanner_(recordset, predicate.FieldCount(), Wanted(predicate)),
        rows_(recordset, fields_, TFixedFieldRows::TReach::Window), numbers_(kBatch * fields_.size()),
        nulls_(numbers_.size()) {
    for (int32_t field : fields_) {
      kinds_.push_back(recordset.FieldLayout(field).Kind);
      offsets_.push_back(scanner_.ValueOffset(field));
    }
  }
  // The index entries of the n records from first on.
  const uint8_t* Entries(int64_t first, int64_t n) { return scanner_.Entries(first, n); }
  // Reads the numbers of the n records (at most kBatch) from first on.
  void Read(int64_t first, size_t n) {
    const uint8_t* entries = scanner_.Entries(first, static_cast<int64_t>(n));
    std::array<const uint8_t*, kAhead> values;
    for (size_t r = 0; r < n; r += kAhead) {
      const size_t run = std::min(kAhead, n - r);
      if (r + kAhead < n) {
        scanner_.Prefetch(entries + (r + kAhead) * static_cast<size_t>(kEntryBytes), std::min(kAhead, n - r - kAhead));
      }
      const auto position = static_cast<int32_t>(first + static_cast<int64_t>(r));
      // Most runs are records of numbers at fixed places, one after the
      // other: read them there, with one look at the run. From the window,
      // as a single record is: a filter that read the file instead would
      // leave a cold map colder for the passes after it.
      if (rows_.Values(position, static_cast<int32_t>(run), values.data())) {
        ReadPlaced(values.data(), r, run);
      } else {
        for (size_t i = 0; i < run; ++i) ReadRecord(position + static_cast<int32_t>(i), r + i);
      }
    }
  }
  // The last batch read: the numbers and null flags of the field at slot
  // (its place in the predicate's fields).
  double* Numbers(size_t slot) { return numbers_.data() + slot * kBatch; }
  uint8_t* Nulls(size_t slot) { return nulls_.data() + slot * kBatch; }

 private:
  static std::vector<uint8_t> Wanted(const TFieldPredicate& predicate) {
    std::vector<uint8_t> wanted(static_cast<size_t>(predicate.FieldCount()), 0);
    for (int32_t field : predicate.Fields()) wanted[static_cast<size_t>(field)] = 1;
    return wanted;
  }
  // The numbers of n records from row on of the batch, whose values lie at
  // values (none of the fields null).
  void ReadPlaced(const uint8_t* const* values, size_t row, size_t n) {
    for (size_t f = 0; f < fields_.size(); ++f) {
      // Locals, not members, in the loop: a byte stored may alias any
      // member, which would be read again after every store.
      const TValueKind kind = kinds_[f];
      const int32_t offset = rows_.Offset(f);
      double* numbers = Numbers(f) + row;
      for (size_t i = 0; i < n; ++i) numbers[i] = StoredNumber(kind, values[i] + offset);
      std::memset(Nulls(f) + row, 0, n);
    }
  }
  // The numbers of the record at position into row of the batch.
  void ReadRecord(int32_t position, size_t row) {
    if (const uint8_t* values = scanner_.Values(position)) {
      for (size_t f = 0; f < fields_.size(); ++f) {
        Nulls(f)[row] = 0;
        Numbers(f)[row] = StoredNumber(kinds_[f], values + offsets_[f]);
      }
      return;
    }
    std::span<const TStoredField> located = scanner_.Locate(position);
    for (size_t f = 0; f < fields_.size(); ++f) {
      const uint8_t* data = located[static_cast<size_t>(fields_[f])].Data;
      Nulls(f)[row] = data == nullptr;
      Numbers(f)[row] = data ? StoredNumber(kinds_[f], data) : 0;
    }
  }

  const std::vector<int32_t>& fields_;
  TRecordScanner scanner_;
  TFixedFieldRows rows_;
  std::vector<TValueKind> kinds_;
  std::vector<int32_t> offsets_;
  std::vector<double> numbers_;
  std::vector<uint8_t> nulls_;
};

// The columns kept with the recordset for a pass over its index: filled ones
// of the index's records, to read the fields' numbers from; else, when an
// earlier pass over the same records noted these fields, new ones filled by
// this pass when they fit (a second pass shows the records are filtered
// again, and their fill costs less than the next pass from the records
// would); else none, the records and fields noted for the next pass. A
// first filter, often the only one, thus reads the records alone.
TNumberColumns* ColumnsFor(TkuvRecordset& recordset, const std::vector<int32_t>& fields, TRecordNumbers& records,
                           int64_t count, int64_t firstBatch, bool& filling) {
  std::unique_ptr<TNumberColumns>& kept = Ops(recordset).Columns;
  filling = false;
  const uint8_t* first = records.Entries(0, firstBatch);
  const auto firstCount = static_cast<size_t>(firstBatch);
  if (!kept || !kept->Matches(recordset, fields, count, first, firstCount)) {
    kept.reset();  // its memory can serve the next columns
    kept = std::make_unique<TNumberColumns>(recordset, fields, count, first, firstCount);
    return nullptr;
  }
  if (kept->Filled()) return kept.get();
  if (!TNumberColumns::Fits(fields.size(), count)) return nullptr;
  kept->Allocate();
  filling = true;
  return kept.get();
}

// The same through a compiled predicate, a batch of records at a time: the
// numbers it compares come from the columns kept with the recordset, or are
// taken from where they lie in the data (and kept in new columns).
std::unique_ptr<TkuvStream> PassingEntries(TkuvRecordset& recordset, const TFieldPredicate& predicate) {
  const int64_t count = recordset.RecordCount();
  std::unique_ptr<TkuvStream> index = NewIndexStream(count * kEntryBytes);
  if (count == 0) return index;
  const std::vector<int32_t>& fields = predicate.Fields();
  constexpr auto kBatch = static_cast<int64_t>(TRecordNumbers::kBatch);
  TRecordNumbers records(recordset, predicate);
  bool filling;
  TNumberColumns* columns = ColumnsFor(recordset, fields, records, count, std::min(kBatch, count), filling);
  std::vector<TFieldNumbers> batches(fields.size());
  std::vector<uint8_t> entries(static_cast<size_t>(kBatch * kEntryBytes));
  std::vector<uint8_t> passes(static_cast<size_t>(kBatch));
  for (int64_t first = 0; first < count; first += kBatch) {
    const int64_t n = std::min(kBatch, count - first);
    const auto size = static_cast<size_t>(n);
    const uint8_t* read = records.Entries(first, n);
    if (columns && !filling && columns->Holds(first, read, size)) {
      for (size_t f = 0; f < fields.size(); ++f) batches[f] = columns->Batch(fields[f], first);
    } else {
      records.Read(first, size);
      for (size_t f = 0; f < fields.size(); ++f) batches[f] = {records.Numbers(f), nullptr, {}, records.Nulls(f)};
      if (filling) columns->Keep(first, read, size, batches);
    }
    predicate.TestBatch(batches, size, passes);
    // Every entry is moved and kept only when its record passes: a branch on
    // the outcome would be mispredicted on data in no order.
    size_t held = 0;
    for (size_t r = 0; r < size; ++r) {
      std::memcpy(entries.data() + held * kEntryBytes, read + r * kEntryBytes, kEntryBytes);
      held += passes[r];
    }
    index->WriteBuffer(entries.data(), static_cast<int64_t>(held * kEntryBytes));
  }
  if (filling) columns->MarkFilled();
  return index;
}

void ShowFirst(TkuvRecordset& recordset) {
  recordset.RecountRecords();
  recordset.First();
}

// Puts the index that build makes in place of the current one.
void FilterWith(TkuvRecordset& recordset, bool restore, const std::function<std::unique_ptr<TkuvStream>()>& build) {
  if (restore) ClearFilter(recordset);
  if (recordset.Appending()) recordset.PostPending();
  std::unique_ptr<TkuvStream> index;
  try {
    index = build();
  } catch (...) {
    ShowFirst(recordset);
    throw;
  }
  std::unique_ptr<TkuvStream> replaced = recordset.ExchangeIndex(std::move(index));
  TkuvRecordsetOps& ops = Ops(recordset);
  if (!restore || !ops.UnfilteredIndex) ops.UnfilteredIndex = std::move(replaced);
  ShowFirst(recordset);
}
}  // namespace

void Filter(TkuvRecordset& recordset, bool restore, const TFilterTest& test) {
  FilterWith(recordset, restore, [&] { return PassingEntries(recordset, test); });
}

void SetFilter(TkuvRecordset& recordset, const std::string& expression, bool restore) {
  if (expression.empty()) {
    if (restore) ClearFilter(recordset);
    return;
  }
  TExprParser parser;
  parser.NullPropagation = true;
  BindToRecordset(parser, recordset);
  parser.SetExpression(expression);
  if (std::unique_ptr<TFieldPredicate> predicate = TFieldPredicate::Compile(parser, recordset)) {
    FilterWith(recordset, restore, [&] { return PassingEntries(recordset, *predicate); });
  } else {
    Filter(recordset, restore, [&parser](Variant& result) { result = parser.Evaluate(); });
  }
  Ops(recordset).FilterExpression = expression;
}

void ApplyFilter(TkuvRecordset& recordset) {
  Filter(recordset, true, [&recordset](Variant& result) { recordset.FilterRecord(result); });
}

void ClearFilter(TkuvRecordset& recordset) {
  TkuvRecordsetOps& ops = Ops(recordset);
  ops.FilterExpression.clear();
  if (!ops.UnfilteredIndex) return;
  recordset.ExchangeIndex(std::move(ops.UnfilteredIndex));
  ShowFirst(recordset);
}

void CopyUnfiltered(TkuvRecordset& target, TkuvRecordset& source) {
  ClearFilter(target);
  target.CopyFrom(source, false, true);
  TkuvStream* kept = Ops(source).UnfilteredIndex.get();
  if (!kept) return;
  std::unique_ptr<TkuvStream> index = NewIndexStream(kept->GetSize());
  CopyStreams(*kept, *index, 0);
  target.ExchangeIndex(std::move(index));
  ShowFirst(target);
}

std::string FilterText(TkuvRecordset& recordset) { return Ops(recordset).FilterExpression; }

}  // namespace kuv
