/*
 * Chooses a compiled comparison for sort keys of one or two int32 or double fields, and gives null
 * for other layouts. LayoutKeyCompare checks the descriptors once; WithField turns each into a
 * TNumberField type, so that offsets, sizes and directions are constants inside the CompareOne or
 * CompareTwo returned. That function sees no descriptors, so it fits only keys laid out by the
 * ones it was chosen for.
 */
#include "server/common/recordops/key_comparers.h"

#include <algorithm>
#include <cstring>

namespace kuv {

namespace {

// The first value of a key, after its entry and null byte.
constexpr int32_t kFirstOffset = kSortKeyEntryBytes + 1;

template <class T, int Direction>
struct TNumberField {
  static constexpr int32_t kSize = sizeof(T);
  // Negative, 0 or positive; a null sorts last whatever the direction.
  static int32_t Compare(const uint8_t* a, const uint8_t* b, int32_t offset) {
    uint8_t nullA = a[offset - 1];
    uint8_t nullB = b[offset - 1];
    // Direction is left out here, which keeps a null last in a descending sort too; two nulls tie,
    // so CompareTwo goes on to the second field.
    if (nullA | nullB) return nullA == nullB ? 0 : (nullA ? 1 : -1);
    T x;
    T y;
    // Copied, as a value that follows a one-byte null mark need not be aligned for T.
    std::memcpy(&x, a + offset, sizeof x);
    std::memcpy(&y, b + offset, sizeof y);
    return (x < y ? -1 : (y < x ? 1 : 0)) * Direction;
  }
};

template <class F>
int32_t CompareOne(void*, const uint8_t* a, const uint8_t* b) {
  return F::Compare(a, b, kFirstOffset);
}

template <class F, class G>
int32_t CompareTwo(void*, const uint8_t* a, const uint8_t* b) {
  int32_t result = F::Compare(a, b, kFirstOffset);
  return result != 0 ? result : G::Compare(a, b, kFirstOffset + F::kSize + 1);
}

// Calls pick with the field type of desc, or returns null.
template <class Pick>
TKeyCompare WithField(const TSortFieldDesc& desc, Pick pick) {
  bool ascending = desc.Direction > 0;
  if (desc.Comparer == CompareNumbers<int32_t> && desc.Size == 4) {
    return ascending ? pick(TNumberField<int32_t, 1>{}) : pick(TNumberField<int32_t, -1>{});
  }
  if (desc.Comparer == CompareNumbers<double> && desc.Size == 8) {
    return ascending ? pick(TNumberField<double, 1>{}) : pick(TNumberField<double, -1>{});
  }
  return nullptr;
}

}  // namespace

TKeyCompare LayoutKeyCompare(const std::vector<TSortFieldDesc>& descs) {
  if (descs.empty() || descs.size() > 2 || descs[0].Offset != kFirstOffset) return nullptr;
  if (std::any_of(descs.begin(), descs.end(), [](const TSortFieldDesc& d) { return d.NullsFirst; })) return nullptr;
  if (descs.size() == 1) {
    return WithField(descs[0], []<class F>(F) -> TKeyCompare { return CompareOne<F>; });
  }
  // CompareTwo reads the second value right after the first and one null byte: at kFirstOffset + 5
  // behind an int32, at kFirstOffset + 9 behind a double.
  if (descs[1].Offset != kFirstOffset + descs[0].Size + 1) return nullptr;
  return WithField(descs[0], [&]<class F>(F) -> TKeyCompare {
    // A null from this inner choice is passed on, so one unsupported field rejects the pair.
    return WithField(descs[1], []<class G>(G) -> TKeyCompare { return CompareTwo<F, G>; });
  });
}

}  // namespace kuv
