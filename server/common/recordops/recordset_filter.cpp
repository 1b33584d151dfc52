#include "server/common/recordops/recordset_filter.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "server/common/recordops/calc_engine.h"
#include "server/common/recordops/field_predicate.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/record_scanner.h"
#include "server/common/recordops/index_streams.h"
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
  TIndexEntryReader entries(recordset.Index());
  Variant result;
  for (int32_t i = 0; i < count; ++i) {
    recordset.GoTo(i);
    test(result);
    if (Passes(result)) index->WriteBuffer(entries.Entry(i), kEntryBytes);
  }
  return index;
}

// The same through a compiled predicate, a batch of records at a time: the
// numbers it compares are taken from where they lie in the data.
std::unique_ptr<TkuvStream> PassingEntries(TkuvRecordset& recordset, const TFieldPredicate& predicate) {
  int64_t count = recordset.RecordCount();
  std::unique_ptr<TkuvStream> index = NewIndexStream(count * kEntryBytes);
  const std::vector<int32_t>& fields = predicate.Fields();
  std::vector<uint8_t> wanted(static_cast<size_t>(predicate.FieldCount()), 0);
  for (int32_t field : fields) wanted[static_cast<size_t>(field)] = 1;
  TRecordScanner scanner(recordset, predicate.FieldCount(), std::move(wanted));
  std::vector<TValueKind> kinds;
  std::vector<int32_t> offsets;
  for (int32_t field : fields) {
    kinds.push_back(recordset.FieldLayout(field).Kind);
    offsets.push_back(scanner.ValueOffset(field));
  }
  constexpr int64_t kBatch = 1024;
  constexpr auto kColumn = static_cast<size_t>(kBatch);
  std::vector<double> numbers(static_cast<size_t>(kBatch) * fields.size());
  std::vector<uint8_t> nulls(numbers.size());
  std::vector<uint8_t> entries(static_cast<size_t>(kBatch * kEntryBytes));
  std::vector<uint8_t> passes(static_cast<size_t>(kBatch));
  for (int64_t first = 0; first < count; first += kBatch) {
    auto size = static_cast<size_t>(std::min(kBatch, count - first));
    for (size_t r = 0; r < size; ++r) {
      const auto position = static_cast<int32_t>(first + static_cast<int64_t>(r));
      // Each field's numbers stand in a column of their own (see TestBatch).
      // Most records have their numbers at fixed places: read them there.
      if (const uint8_t* values = scanner.Values(position)) {
        for (size_t f = 0; f < fields.size(); ++f) {
          nulls[f * kColumn + r] = 0;
          numbers[f * kColumn + r] = StoredNumber(kinds[f], values + offsets[f]);
        }
      } else {
        std::span<const TStoredField> located = scanner.Locate(position);
        for (size_t f = 0; f < fields.size(); ++f) {
          const uint8_t* data = located[static_cast<size_t>(fields[f])].Data;
          nulls[f * kColumn + r] = data == nullptr;
          numbers[f * kColumn + r] = data ? StoredNumber(kinds[f], data) : 0;
        }
      }
      std::memcpy(entries.data() + r * kEntryBytes, scanner.Entry(), kEntryBytes);
    }
    predicate.TestBatch(numbers, nulls, size, passes);
    // Every entry is moved and kept only when its record passes: a branch on
    // the outcome would be mispredicted on data in no order.
    size_t held = 0;
    for (size_t r = 0; r < size; ++r) {
      std::memmove(entries.data() + held * kEntryBytes, entries.data() + r * kEntryBytes, kEntryBytes);
      held += passes[r];
    }
    index->WriteBuffer(entries.data(), static_cast<int64_t>(held * kEntryBytes));
  }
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
