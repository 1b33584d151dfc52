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
  // The record's length.
  size_t Bytes() const { return bytes_; }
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
  // Writes the record of each left row leftRow(i), i below lefts, with each
  // right row rightRow(j), j below rights (left rows in order, each with
  // the right rows in order), one after the other from at on: room for all
  // of them, with RoomBytes for the last. Where each side's columns are one
  // run over a short record, the layout and the runs stay in registers
  // (a store through at could alias anything in memory, and the usual
  // record is a few of them).
  template <class LeftRow, class RightRow>
  void WritePairs(char* at, LeftRow leftRow, size_t lefts, RightRow rightRow, size_t rights) const {
    const TByteRuns::TRun* leftRun = runs_[0].One();
    const TByteRuns::TRun* rightRun = runs_[1].One();
    if (layout_.size() != kShortRoom || !leftRun || !rightRun) {
      for (size_t i = 0; i < lefts; ++i) {
        for (size_t j = 0; j < rights; ++j) at += Write(at, {leftRow(i), rightRow(j)});
      }
      return;
    }
    uint64_t layout[kShortRoom / sizeof(uint64_t)];
    std::memcpy(layout, layout_.data(), kShortRoom);
    const TByteRuns::TRun left = *leftRun;
    const TByteRuns::TRun right = *rightRun;
    const size_t bytes = bytes_;
    if (rights == 1) {
      // One right row (a key unique on the right, the usual join): its
      // columns go into the layout once.
      right.Copy(rightRow(0), reinterpret_cast<char*>(layout));
      for (size_t i = 0; i < lefts; ++i, at += bytes) {
        std::memcpy(at, layout, kShortRoom);
        left.Copy(leftRow(i), at);
      }
      return;
    }
    for (size_t i = 0; i < lefts; ++i) {
      const char* row = leftRow(i);
      for (size_t j = 0; j < rights; ++j) {
        std::memcpy(at, layout, kShortRoom);
        left.Copy(row, at);
        right.Copy(rightRow(j), at);
        at += bytes;
      }
    }
  }

 private:
  static constexpr size_t kShortRoom = 32;
  std::string layout_;
  size_t bytes_ = 0;
  TByteRuns runs_[2];
};

}  // namespace kuv
