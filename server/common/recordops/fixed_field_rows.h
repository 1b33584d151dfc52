#pragma once
// TFixedFieldRows: a pass over a recordset's records in index order that
// reads a few fields finds them straight in each record's bytes, at offsets
// computed once from the layout, when every field up to the last one read
// has a fixed size (the usual table of numbers) and none of them is null in
// the record: no step is spent on the fields it does not read, and nothing
// is copied. Any other record is left to the caller's reader (Values gives
// null), which walks it field by field and raises for a damaged one.
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <vector>

#include "server/common/recordops/index_streams.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/wanted_places.h"

namespace kuv {

class TFixedFieldRows {
 public:
  // fields: the positions read, in the order Offset takes them. None is
  // served when one lies after a text or long field, or past the 32nd field.
  TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields);

  // Where field i (of those given) lies among a served record's values.
  int32_t Offset(size_t i) const { return offsets_[i]; }

  // The values of the record at position (below the record count) when its
  // fields up to the last one read lie at their offsets, else null; valid
  // until the next call. Positions must not go backwards.
  const uint8_t* Values(int32_t position) {
    if (offsets_.empty()) return nullptr;
    const uint8_t* entry = entries_.Entry(position);
    int32_t offset;
    int32_t length;
    std::memcpy(&offset, entry, sizeof offset);
    std::memcpy(&length, entry + 4, sizeof length);
    if (offset < 0 || length < 1 || length > TReadWindow::kMaxSpanBytes) return nullptr;
    try {
      return places_.Values(recordset_.DataWindow().At(recordset_.Data(), offset, length), length);
    } catch (const std::exception&) {
      return nullptr;  // the reader raises the recordset's own error
    }
  }

 private:
  TkuvRecordset& recordset_;
  TIndexEntryReader entries_;
  TWantedPlaces places_;
  std::vector<int32_t> offsets_;  // empty when the layout is not served
};

}  // namespace kuv
