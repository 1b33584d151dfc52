/*
 * Lays out once the bytes that every joined record shares and notes for each side which row bytes
 * go where, so that Write has only copies left to do.
 */
#include "server/common/recordops/fixed_join_record.h"

#include <algorithm>

namespace kuv {

TFixedJoinRecord::TFixedJoinRecord(std::string_view allNull, const std::vector<TSource>& sources,
                                   const std::array<const TFixedJoinRows*, 2>& rows)
    : layout_(allNull) {
  const TFixedJoinRows& sizes = *rows[0];
  for (size_t i = 0; i < sources.size(); ++i) {
    const TSource& source = sources[i];
    if (source.Side < 0 && !source.Zero) continue;
    // A set bit means null. Byte 0 is the count of bit bytes, so column 10 clears bit 2 of
    // layout_[2].
    layout_[1 + i / 8] = static_cast<char>(layout_[1 + i / 8] & ~(1 << (i % 8)));
    auto at = static_cast<uint32_t>(layout_.size());
    if (source.Side < 0) layout_.append(source.Zero, sizes.Size(i));
    else layout_.append(sizes.Size(i), '\0');
    if (source.Side >= 0) {
      runs_[source.Side].Add(static_cast<uint32_t>(rows[source.Side]->Offset(i)), at, static_cast<uint32_t>(sizes.Size(i)));
    }
  }
  // Taken before the padding: a record of 35 bytes keeps that length while layout_ grows to 40.
  bytes_ = layout_.size();
  // Copied a word at a time, a short one whole.
  layout_.resize(std::max(kShortRoom, (bytes_ + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t)), '\0');
}

}  // namespace kuv
