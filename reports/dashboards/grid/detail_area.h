#pragma once
// TCubeGridDetailArea: an area of the legend (detail, colour, shape, size,
// measures). Besides its field columns it keeps the values the data holds
// for those fields, sorted by key, each with a palette colour and the range
// of the area's single measure; charts look their items up here.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/values/variant.h"
#include "reports/dashboards/grid/axis_area.h"

namespace kuv {

struct TCubeGridDetailValue {
  std::string Caption;
  std::vector<Variant> Key;
  double Maximum = 0;
  double Minimum = 0;
  TColor Colour = 0;
};

// Element by element: an empty element sorts first, two empty ones are
// equal, else the variant comparison decides.
int CompareDetailKeys(const std::vector<Variant>& a, const std::vector<Variant>& b);

class TCubeGridDetailArea : public TCubeGridAxisArea {
 public:
  TCubeGridDetailArea(TCubeGridPane* pane, uint8_t kind, bool acceptsMeasure)
      : TCubeGridAxisArea(pane, kind), AcceptsMeasure(acceptsMeasure) {}

  // Also finds the single measure.
  void Recalc() override;
  // Binary search: the found index, else false and where it would go.
  bool FindValue(const std::vector<Variant>& key, int& index) const;
  TCubeGridDetailValue& GetValue(int index) const { return *values_.at(static_cast<size_t>(index)); }
  int ValueCount() const { return static_cast<int>(values_.size()); }
  // A new entry takes the palette colour of the count before it and the
  // value's text; a number widens the entry's range.
  void AddValue(const std::vector<Variant>& key, const Variant& value);
  void ClearValues() { values_.clear(); }
  // The field name of the only measure column (empty: none or several).
  const std::string& SingleMeasure() const { return single_measure_; }

  const bool AcceptsMeasure;
  int32_t ColumnsHeight = 0;

 private:
  std::vector<std::unique_ptr<TCubeGridDetailValue>> values_;
  std::string single_measure_;
};

}  // namespace kuv
