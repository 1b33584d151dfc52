#include "server/common/recordops/integer_group_range.h"

#include <algorithm>

#include "platform/core/large_block_allocator.h"

namespace kuv {

namespace {
// A range of up to this many values is always allowed.
constexpr int64_t kSmallIntegerRange = 65536;
// The first range: a few keys found close together need no more, and
// widening by doubling copies each state about once.
constexpr int64_t kFirstWidth = 64;
}  // namespace

TIntegerGroupRange::TIntegerGroupRange(int32_t key, size_t records, size_t cellBytes)
    : cell_bytes_(cellBytes), most_(std::max(kSmallIntegerRange, 2 * static_cast<int64_t>(records))) {
  Place(key, key, std::min(most_, kFirstWidth));
}

TIntegerGroupRange::~TIntegerGroupRange() { FreeCells(); }

void TIntegerGroupRange::FreeCells() {
  // Only the cells between the least and the greatest key were written.
  size_t from = lowest_ > highest_ ? 0 : Slot(lowest_) * cell_bytes_;
  FreeZeroedBytes(cells_, width_ * cell_bytes_, from, from + KeyBytes());
}

bool TIntegerGroupRange::Widen(int32_t key) {
  int64_t lowest = std::min<int64_t>(key, lowest_);
  int64_t highest = std::max<int64_t>(key, highest_);
  if (highest - lowest + 1 > most_) return false;
  int64_t spread = highest - lowest + 1;
  Place(lowest, highest, std::min(most_, std::max(spread + spread / 2, 2 * static_cast<int64_t>(width_))));
  return true;
}

void TIntegerGroupRange::Place(int64_t lowest, int64_t highest, int64_t width) {
  // Centred on the keys, within the 32-bit keys: width is at least
  // highest - lowest + 1 and at most 2^32, so the bounds never cross.
  int64_t centred = lowest + (highest - lowest) / 2 - width / 2;
  int64_t low = std::clamp(centred, std::max<int64_t>(highest - width + 1, INT32_MIN),
                           std::min<int64_t>(lowest, int64_t{INT32_MAX} - width + 1));
  auto* cells = static_cast<uint8_t*>(AllocateZeroedBytes(static_cast<size_t>(width) * cell_bytes_));
  if (lowest_ <= highest_) {
    uint8_t* to = cells + (lowest_ - low) * static_cast<int64_t>(cell_bytes_);
    size_t slots = Slot(highest_) + 1 - Slot(lowest_);
    if (found_ * 4 >= slots) {
      std::memcpy(to, Cell(lowest_), slots * cell_bytes_);
    } else {
      // A few keys spread far (the first keys of a shuffled input): only
      // their cells are copied, so the pages between them stay untouched.
      for (size_t slot = 0; slot < slots; ++slot) {
        const uint8_t* cell = Cell(lowest_) + slot * cell_bytes_;
        if (cell[0] != 0) std::memcpy(to + slot * cell_bytes_, cell, cell_bytes_);
      }
    }
  }
  FreeCells();
  cells_ = cells;
  low_ = low;
  width_ = static_cast<size_t>(width);
}

}  // namespace kuv
