/*
 * Addresses a dimension's distinct values by row number and ticks them in a selection. Ticks go by
 * the text of field 0, which for a text dimension is the key in decimal, while display uses field
 * 1 when there is one.
 */
#include "reports/dashboards/cube/dim_values.h"

#include "reports/dashboards/cube/cube.h"

namespace kuv {

TkuvDimValues::TkuvDimValues(std::unique_ptr<TkuvRecordset> values, bool orderingPrefix,
                             const TkuvDiscreteSelection* selection)
    : values_(std::move(values)), ordering_prefix_(orderingPrefix) {
  selection_.SetCapacity(static_cast<size_t>(Count()));
  if (selection) selection_.Assign(*selection);
}

Variant TkuvDimValues::Value(int32_t i) {
  // Moves the recordset's current row, as DisplayValue does too.
  values_->GoTo(i);
  return values_->GetValueByIndex(0);
}

std::string TkuvDimValues::DisplayValue(int32_t i) {
  values_->GoTo(i);
  Variant value = values_->GetValueByIndex(values_->FieldCount() > 1 ? 1 : 0);
  std::string text = value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
  if (!ordering_prefix_) return text;
  return text.size() > kOrderingPrefixLength ? text.substr(kOrderingPrefixLength) : std::string();
}

// Null and empty values both give the empty text, so they share one tick.
std::string TkuvDimValues::Text(int32_t i) {
  Variant value = Value(i);
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

bool TkuvDimValues::IsSelected(int32_t i) { return selection_.Contains(Text(i)); }

void TkuvDimValues::Include(int32_t i) {
  // In exclude mode the set lists the hidden values, so showing one means taking it out.
  if (selection_.ExcludeMode()) selection_.RemoveText(Text(i));
  else selection_.AddText(Text(i));
}

void TkuvDimValues::Exclude(int32_t i) {
  if (selection_.ExcludeMode()) selection_.AddText(Text(i));
  else selection_.RemoveText(Text(i));
}

}  // namespace kuv
