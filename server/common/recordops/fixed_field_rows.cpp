#include "server/common/recordops/fixed_field_rows.h"

#include <algorithm>

namespace kuv {

TFixedFieldRows::TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields, TReach reach)
    : runs_(recordset), reach_(reach), entries_(recordset) {
  if (fields.empty() || *std::min_element(fields.begin(), fields.end()) < 0) return;
  int32_t last = *std::max_element(fields.begin(), fields.end());
  if (last >= recordset.FieldCount()) return;
  std::vector<uint8_t> wanted(static_cast<size_t>(last) + 1, 0);
  for (int32_t field : fields) wanted[static_cast<size_t>(field)] = 1;
  places_ = TWantedPlaces({&recordset.FieldLayout(0), wanted.size()}, wanted);
  for (int32_t field : fields) {
    int32_t offset = places_.Offset(static_cast<size_t>(field));
    if (offset < 0) {  // a layout the places do not serve
      offsets_.clear();
      return;
    }
    offsets_.push_back(offset);
  }
}

bool TFixedFieldRows::Values(int32_t position, int32_t n, const uint8_t** values) {
  if (offsets_.empty() || n < 1) return false;
  const uint8_t* entries = entries_.Entries(position, n);
  auto entry = [&](int32_t i) { return EntryAt(entries + i * TIndexEntryReader::kEntryBytes); };
  // Records stored one after the other lie from the first one's start to
  // the last one's end; others are taken one by one.
  const int64_t from = entry(0).Offset;
  const int64_t span = entry(n - 1).Offset + entry(n - 1).Length - from;
  if (from < 0 || span < 1 || span > TReadWindow::kMaxSpanBytes) return false;
  const uint8_t* run = reach_ == TReach::Window ? runs_.FromWindow(from, span) : runs_.At(from, span);
  if (!run || !places_.Values(run, std::min(entry(0).Length, span))) return false;
  // The first record passed every check: the others need only show as many
  // bytes of null bits, be as long, and lie inside the run.
  const TWantedPlaces::TCheck check = places_.Check();
  const uint8_t bitBytes = run[0];
  const int64_t least = 1 + bitBytes + check.ValueBytes;
  for (int32_t i = 0; i < n; ++i) {
    TEntry at = entry(i);
    auto inRun = static_cast<uint64_t>(at.Offset - from);
    if (at.Length < least || inRun > static_cast<uint64_t>(span - at.Length)) return false;
    const uint8_t* record = run + inRun;
    uint32_t bits;
    std::memcpy(&bits, record + 1, sizeof bits);
    if (record[0] != bitBytes || (bits & check.NullMask) != 0) return false;
    values[i] = record + 1 + bitBytes;
  }
  return true;
}

}  // namespace kuv
