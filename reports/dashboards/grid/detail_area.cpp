/*
 * Keeps an area's distinct keys in a sorted list that FindValue searches by halving and AddValue
 * grows at the place the search reports. Both rest on CompareDetailKeys, which must give one
 * consistent order for the search to work.
 */
#include "reports/dashboards/grid/detail_area.h"

#include <algorithm>

#include "reports/dashboards/grid/chart_palette.h"

namespace kuv {

namespace {

bool IsBlank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

int CompareElements(const Variant& a, const Variant& b) {
  if (IsBlank(a) || IsBlank(b)) return int(IsBlank(b)) - int(IsBlank(a));
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrLessThan: return -1;
    case TVariantRelationship::vrGreaterThan: return 1;
    default: return 0;
  }
}

}  // namespace

int CompareDetailKeys(const std::vector<Variant>& a, const std::vector<Variant>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (int c = CompareElements(a[i], b[i])) return c;
  // A key that is a prefix of the other sorts first: [1] against [1, 2] gives 0 - 1 = -1.
  return int(a.size() > b.size()) - int(a.size() < b.size());
}

void TCubeGridDetailArea::Recalc() {
  single_measure_.clear();
  int measures = 0;
  for (int i = 0; i < Count(); ++i)
    if (IsMeasure(i) && ++measures == 1) single_measure_ = Columns(i).FieldName;
  if (measures != 1) single_measure_.clear();
  TCubeGridAxisArea::Recalc();
}

bool TCubeGridDetailArea::FindValue(const std::vector<Variant>& key, int& index) const {
  int low = 0, high = ValueCount() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareDetailKeys(values_[size_t(middle)]->Key, key);
    if (c == 0) {
      index = middle;
      return true;
    }
    c < 0 ? low = middle + 1 : high = middle - 1;
  }
  index = low;
  return false;
}

void TCubeGridDetailArea::AddValue(const std::vector<Variant>& key, const Variant& value) {
  int index;
  if (!FindValue(key, index)) {
    auto entry = std::make_unique<TCubeGridDetailValue>();
    entry->Key = key;
    // The count is read before the insert, so colours follow the order of arrival, and entries
    // keep theirs when later keys sort before them.
    entry->Colour = PaletteColor(ValueCount());
    entry->Caption = value.ToString();
    values_.insert(values_.begin() + index, std::move(entry));
  }
  if (IsBlank(value) || value.IsText()) return;
  TCubeGridDetailValue& entry = *values_[size_t(index)];
  const double v = value.ToDouble();
  // Both bounds start at 0, so the range includes it: adding 5 and then 8 gives 0 to 8.
  if (v < entry.Minimum) entry.Minimum = v;
  else if (v > entry.Maximum) entry.Maximum = v;
}

}  // namespace kuv
