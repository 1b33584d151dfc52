#include "server/common/recordops/variant_comparers.h"

#include "server/common/defs/field_type.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
int32_t Sign(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

int32_t CompareDoubles(const Variant& a, const Variant& b) { return Sign(a.ToDouble(), b.ToDouble()); }

int32_t CompareTextVariants(const Variant& a, const Variant& b) {
  int c = a.ToString().compare(b.ToString());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t CompareBooleanVariants(const Variant& a, const Variant& b) { return Sign(a.ToBool() ? 1 : 0, b.ToBool() ? 1 : 0); }

bool Unassigned(const Variant& v) { return v.IsEmpty() || v.IsNull(); }
}  // namespace

TVariantComparer VariantComparerOf(char letter) {
  switch (letter) {
    case kTypeAutoInc:
    case kTypeMoney:
    case kTypeNumber:
    case kTypeDate:
    case kTypeDateTime:
    case kTypeTime: return CompareDoubles;
    case kTypeText:
    case kTypeRecord: return CompareTextVariants;
    case kTypeBoolean: return CompareBooleanVariants;
    default: throw EkuvRecordsetError("Unsuported field type in kuvStream.TkuvRecordset");
  }
}

int32_t CompareKeyValues(std::span<const Variant> a, std::span<const Variant> b,
                         const std::vector<TVariantComparer>& comparers) {
  for (size_t i = 0; i < comparers.size(); ++i) {
    bool noA = Unassigned(a[i]);
    bool noB = Unassigned(b[i]);
    if (noA || noB) {
      if (noA && noB) continue;
      return noB ? 1 : -1;
    }
    int32_t c = comparers[i](a[i], b[i]);
    if (c != 0) return c;
  }
  return 0;
}

int32_t CompareRecordKeys(TkuvRecordset& recordset, const std::vector<int32_t>& fields,
                          const std::vector<TVariantComparer>& comparers, const std::vector<Variant>& values) {
  std::vector<Variant> current;
  current.reserve(fields.size());
  for (int32_t field : fields) current.push_back(recordset.GetValueByIndex(field));
  return CompareKeyValues(current, values, comparers);
}

}  // namespace kuv
