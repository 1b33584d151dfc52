#pragma once
// TFixedJoinRecord: the stored record a join writes from rows of
// TFixedJoinRows that have no nulls, in one way of taking its columns (from
// both sides, or from one side alone). What does not depend on the rows is
// laid out once: the null-bit count and bits (a column is null when no row
// gives it a value and it takes no zero) and the zeros of the columns that
// take one; each row's columns are then copied over it in runs.
#include <array>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/recordops/byte_runs.h"
#include "server/common/recordops/fixed_join_rows.h"

namespace kuv {

class TFixedJoinRecord {
 public:
  struct TSource {
    // The side whose row gives the column (0, 1), or -1: then Zero, when
    // not null, holds the bytes it takes.
    int Side;
    const char* Zero;
  };
  // allNull: the null-bit count and bits of a record whose fields are all
  // null (the target may have fields after the columns).
  TFixedJoinRecord(std::string_view allNull, const std::vector<TSource>& sources,
                   const std::array<const TFixedJoinRows*, 2>& rows);

  // The room Write needs: the record's length up to a whole number of
  // words, and at least kShortRoom.
  size_t RoomBytes() const { return layout_.size(); }
  // Writes the record at at from the sides' rows (a side that gives no
  // column may have none); answers its length.
  size_t Write(char* at, const std::array<const char*, 2>& rows) const {
    // Read once: the bytes written through at may alias the string's own fields.
    const char* layout = layout_.data();
    const size_t room = layout_.size();
    // The usual short record in one copy of a fixed size.
    if (room == kShortRoom) std::memcpy(at, layout, kShortRoom);
    else for (size_t w = 0; w < room; w += sizeof(uint64_t)) std::memcpy(at + w, layout + w, sizeof(uint64_t));
    runs_[0].Copy(rows[0], at);
    runs_[1].Copy(rows[1], at);
    return bytes_;
  }

 private:
  static constexpr size_t kShortRoom = 32;
  std::string layout_;
  size_t bytes_ = 0;
  TByteRuns runs_[2];
};

}  // namespace kuv
