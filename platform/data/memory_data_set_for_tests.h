#pragma once
// Tests only: the cursor step of a dataset over rows in memory, as GetRecord
// takes it. current is the row read last (-1 before the first, count after
// the last); it moves to the row to read, which the answer grOK allows.
#include <cstdint>

#include "platform/data/data_set.h"

namespace kuv::test {

inline TGetResult StepRowCursor(int32_t& current, int32_t count, TGetMode mode) {
  if (count == 0) return TGetResult::grEOF;
  if (mode == TGetMode::gmNext) {
    if (current >= count - 1) {
      current = count;
      return TGetResult::grEOF;
    }
    ++current;
  } else if (mode == TGetMode::gmPrior) {
    if (current <= 0) {
      current = -1;
      return TGetResult::grBOF;
    }
    --current;
  } else if (current < 0 || current >= count) {
    return TGetResult::grError;
  }
  return TGetResult::grOK;
}

}  // namespace kuv::test
