/*
 * Lays out a group's state as the lead, then the four-byte counts, then the doubles, and compares
 * values by text for NULLDUP.
 */
#include "server/common/recordops/number_group_state.h"

#include "platform/values/number_format.h"

namespace kuv {

TNumberGroupState::TNumberGroupState(const std::vector<TGroupKind>& kinds, size_t leadBytes) {
  // The counts first, then the values 8-byte aligned (as the states are).
  auto at = static_cast<int32_t>(leadBytes);
  for (TGroupKind kind : kinds) {
    parts_.push_back({kind, -1, -1});
    if (kind != gkSum) {
      parts_.back().CountAt = at;
      at += sizeof(int32_t);
    }
  }
  // AVG and COUNT after a lead of 4 put counts at 4 and 8, round 12 up to 16 and take 24 bytes.
  at = (at + 7) / 8 * 8;
  for (TPart& part : parts_) {
    if (part.Kind == gkCount) continue;
    part.ValueAt = at;
    at += sizeof(double);
  }
  bytes_ = (static_cast<size_t>(at) + 7) / 8 * 8;
}

bool TNumberGroupState::SameText(double held, double value) { return FloatToStr(held) == FloatToStr(value); }

}  // namespace kuv
