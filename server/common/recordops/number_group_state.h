#pragma once
// TNumberGroupState: the running state of a group of the grouping by one
// numeric key, keeping per aggregate only what its kind needs: a COUNT its
// count, a SUM its value, the others both. The states of many groups lie side
// by side (a range of millions of keys), so each byte left out is memory
// never touched: SUM and COUNT take 12 bytes instead of 24.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "server/common/recordops/group_columns.h"

namespace kuv {

class TNumberGroupState {
 public:
  // kinds: each aggregate's kind; the state's parts follow leadBytes that
  // belong to whoever keeps the states (a mark of its own).
  TNumberGroupState(const std::vector<TGroupKind>& kinds, size_t leadBytes);

  // The bytes of a state with its lead, a multiple of 8; a zero-filled
  // state is a group without values.
  size_t Bytes() const { return bytes_; }

  // Adds a value (not null) of aggregate a to the state: the state's parts
  // are read and written by their bytes, whatever their alignment.
  void Add(uint8_t* state, size_t a, double value) const {
    const TPart& part = parts_[a];
    if (part.Kind == gkCount) return AddCount(state, part);
    if (part.Kind == gkSum) return AddSum(state, part, value);
    int32_t count = Load<int32_t>(state + part.CountAt);
    double held = Load<double>(state + part.ValueAt);
    if (part.Kind == gkNullDup && count > 0 && SameText(held, value)) return;
    Store(state + part.ValueAt, Combined(part.Kind, count, held, value));
    Store(state + part.CountAt, count + 1);
  }

  // Adds the values of aggregate a of count records, each to its record's
  // state (states[i]), skipping nulls; record i's value and null flag are
  // at i * stride + a (no flags: none is null). One pass per aggregate
  // chooses its step once for a batch of records, and each state still
  // takes its values in their order.
  void AddColumn(size_t a, uint8_t* const* states, const double* numbers, const uint8_t* nulls, size_t stride,
                 size_t count) const {
    const TPart& part = parts_[a];
    auto each = [&](auto add) {
      if (!nulls) {
        for (size_t i = 0, at = a; i < count; ++i, at += stride) add(states[i], numbers[at]);
        return;
      }
      for (size_t i = 0, at = a; i < count; ++i, at += stride) {
        if (!nulls[at]) add(states[i], numbers[at]);
      }
    };
    if (part.Kind == gkCount) each([&](uint8_t* state, double) { AddCount(state, part); });
    else if (part.Kind == gkSum) each([&](uint8_t* state, double value) { AddSum(state, part, value); });
    else each([&](uint8_t* state, double value) { Add(state, a, value); });
  }

  // The aggregate's running value (0 when the kind keeps none) and count of
  // values taken (0 when it keeps none).
  double Value(const uint8_t* state, size_t a) const {
    return parts_[a].ValueAt < 0 ? 0 : Load<double>(state + parts_[a].ValueAt);
  }
  int32_t Count(const uint8_t* state, size_t a) const {
    return parts_[a].CountAt < 0 ? 0 : Load<int32_t>(state + parts_[a].CountAt);
  }

 private:
  struct TPart {
    TGroupKind Kind;
    int32_t ValueAt;  // -1: no value kept
    int32_t CountAt;  // -1: no count kept
  };
  template <class T>
  static T Load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  template <class T>
  static void Store(uint8_t* bytes, T value) {
    std::memcpy(bytes, &value, sizeof value);
  }
  static void AddCount(uint8_t* state, const TPart& part) {
    Store(state + part.CountAt, Load<int32_t>(state + part.CountAt) + 1);
  }
  static void AddSum(uint8_t* state, const TPart& part, double value) {
    Store(state + part.ValueAt, Load<double>(state + part.ValueAt) + value);
  }
  // The running value of an aggregate other than SUM and COUNT after value,
  // with count values taken before it.
  static double Combined(TGroupKind kind, int32_t count, double held, double value) {
    switch (kind) {
      case gkAvg: return held + value;
      case gkMin: return count == 0 || value < held ? value : held;
      case gkMax: return count == 0 || value > held ? value : held;
      case gkFirst: return count == 0 ? value : held;
      default: return value;  // LAST, and a NULLDUP's differing value
    }
  }
  // NULLDUP compares values as their texts show them.
  static bool SameText(double held, double value);

  std::vector<TPart> parts_;
  size_t bytes_ = 0;
};

}  // namespace kuv
