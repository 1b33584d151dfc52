#pragma once
// TFixedFieldRows: a pass over a recordset's records in index order that
// reads a few fields finds them straight in each record's bytes, at offsets
// computed once from the layout, when every field up to the last one read
// has a fixed size (the usual table of numbers) and none of them is null in
// the record: no step is spent on the fields it does not read, and nothing
// is copied. Any other record is left to the caller's reader (Values gives
// null), which walks it field by field and raises for a damaged one.
// Records are taken a run at a time where they lie close together: one
// look at the index block and one span of the data (record_runs.h) serves
// the whole run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "server/common/recordops/index_streams.h"
#include "server/common/recordops/record_runs.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/wanted_places.h"

namespace kuv {

class TFixedFieldRows {
 public:
  // How runs reach the data: past the cold-page check (record_runs.h), or
  // always through the read window, whose map a pass then keeps warm for the
  // operations after it however slowly its pages answer.
  enum class TReach : uint8_t { Checked, Window };
  // fields: the positions read, in the order Offset takes them. None is
  // served when one lies after a text or long field, or past the 32nd field.
  TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields, TReach reach = TReach::Checked);

  // Where field i (of those given) lies among a served record's values.
  int32_t Offset(size_t i) const { return offsets_[i]; }
  // Every field's Offset, in order; empty when no record is served.
  std::span<const int32_t> Offsets() const { return offsets_; }

  // The values of the record at position (below the record count) when its
  // fields up to the last one read lie at their offsets, else null; valid
  // until the next call. Positions must not go backwards.
  const uint8_t* Values(int32_t position) {
    if (offsets_.empty()) return nullptr;
    TEntry entry = EntryAt(entries_.Entry(position));
    if (!entry.Whole()) return nullptr;
    const uint8_t* record = runs_.FromWindow(entry.Offset, entry.Length);
    return record ? places_.Values(record, entry.Length) : nullptr;
  }

  // When each of the n records from position on (n at most kMostRows) is
  // served and they lie in one span of the window: values[i] as
  // Values(position + i) gives it, all valid until the next call, and true.
  // Else false: the records are taken one by one.
  bool Values(int32_t position, int32_t n, const uint8_t** values);
  static constexpr int32_t kMostRows = TIndexEntryReader::kBlockEntries;

  // Calls use(position, values) for each record from 0 to count - 1 in
  // order, values as Values(position) gives them (null: the caller reads
  // that record itself); a run of records at a time where every one of
  // them is served, so that the index and the window are looked at once
  // per run rather than per record.
  template <class Use>
  void ForEach(int32_t count, Use use) {
    std::array<const uint8_t*, kRunRows> values;
    for (int32_t first = 0; first < count; first += kRunRows) {
      const int32_t n = std::min(kRunRows, count - first);
      if (Values(first, n, values.data())) {
        for (int32_t i = 0; i < n; ++i) use(first + i, values[static_cast<size_t>(i)]);
        continue;
      }
      for (int32_t i = 0; i < n; ++i) use(first + i, Values(first + i));
    }
  }

 private:
  struct TEntry {
    int64_t Offset;
    int64_t Length;
    // A span the window gives in one piece.
    bool Whole() const { return Offset >= 0 && Length >= 1 && Length <= TReadWindow::kMaxSpanBytes; }
  };
  static TEntry EntryAt(const uint8_t* entry) {
    int32_t offset;
    int32_t length;
    std::memcpy(&offset, entry, sizeof offset);
    std::memcpy(&length, entry + 4, sizeof length);
    return {offset, length};
  }
  // ForEach's runs: few enough that a record not served costs its run
  // little, many enough that a run's checks cost each record little.
  static constexpr int32_t kRunRows = 64;
  TRecordRuns runs_;
  TReach reach_;
  TIndexEntryReader entries_;
  TWantedPlaces places_;
  std::vector<int32_t> offsets_;  // empty when the layout is not served
};

}  // namespace kuv
