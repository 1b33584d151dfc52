#pragma once
// TIntegerGroupRange: the groups of integer keys while the keys lie in a
// range not much wider than the records grouped. Each value of the range
// has a cell, at its place (no hashing), that holds a mark of its key found
// and its group's running state: a record finds its group's state with one access, and reading the
// range in order gives the groups in the order of their keys with their
// states one after the other, so they need no sorting and are read from
// memory in order. A key outside the range moves it around the keys found,
// wider (Include), as long as they fit. Its cells are zero-filled memory: the
// pages of a fresh block are touched only where keys lie.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kuv {

class TIntegerGroupRange {
 public:
  // A cell's first bytes, the range's mark of its key found; the caller's
  // state follows them.
  static constexpr size_t kMarkBytes = 4;

  // A range that holds key, for records grouped, with cells of cellBytes (a
  // multiple of 8, more than kMarkBytes) starting zero-filled.
  TIntegerGroupRange(int32_t key, size_t records, size_t cellBytes);
  ~TIntegerGroupRange();
  TIntegerGroupRange(const TIntegerGroupRange&) = delete;
  TIntegerGroupRange& operator=(const TIntegerGroupRange&) = delete;

  // Makes the range hold key beside the keys it held: when key lies outside
  // it, the range moves around them all, twice as wide (or half as wide
  // again as they spread) where that fits, so that keys coming one by one
  // seldom move it, and the states move with their keys. It fits when it is
  // at most twice as wide as the records grouped (or 65536 values); false
  // (and the range as it was) when key does not fit.
  bool Include(int32_t key) {
    if (!Holds(key) && !Widen(key)) return false;
    if (key < lowest_) lowest_ = key;
    if (key > highest_) highest_ = key;
    return true;
  }

  // The cell of an included key, marked found; it stays where it is until
  // the range moves.
  uint8_t* Find(int32_t key) {
    uint8_t* cell = Cell(key);
    if (cell[0] == 0) {
      cell[0] = 1;
      ++found_;
    }
    return cell;
  }
  void PrefetchState(int32_t key) const { __builtin_prefetch(Cell(key)); }
  // The keys found.
  size_t Found() const { return found_; }
  // The bytes of the cells from the least key included to the greatest:
  // the memory a pass over their records touches.
  size_t KeyBytes() const { return lowest_ > highest_ ? 0 : (Slot(highest_) - Slot(lowest_) + 1) * cell_bytes_; }
  // Calls visit(cell, key) for the keys found, in ascending order.
  template <class TVisit>
  void VisitInOrder(TVisit visit) const {
    if (lowest_ > highest_) return;
    for (size_t slot = Slot(lowest_); slot <= Slot(highest_); ++slot) {
      const uint8_t* cell = cells_ + slot * cell_bytes_;
      if (cell[0] != 0) visit(cell, static_cast<int32_t>(low_ + static_cast<int64_t>(slot)));
    }
  }

 private:
  bool Holds(int32_t key) const { return key >= low_ && Slot(key) < width_; }
  bool Widen(int32_t key);
  size_t Slot(int32_t key) const { return static_cast<size_t>(int64_t{key} - low_); }
  uint8_t* Cell(int32_t key) const { return cells_ + Slot(key) * cell_bytes_; }
  // Makes the range width values wide around the keys from lowest to
  // highest, keeping the cells of the keys held.
  void Place(int64_t lowest, int64_t highest, int64_t width);
  // Gives the cells back, telling which of them were written.
  void FreeCells();

  size_t cell_bytes_;
  int64_t most_;  // the widest range that fits
  int64_t low_ = 0;
  size_t width_ = 0;
  uint8_t* cells_ = nullptr;
  size_t found_ = 0;  // keys found
  // The least and the greatest key included, highest_ < lowest_ while none.
  int32_t lowest_ = INT32_MAX;
  int32_t highest_ = INT32_MIN;
};

}  // namespace kuv
