#include "platform/charts/chart_series.h"

#include "platform/charts/chart.h"
#include "platform/core/exception.h"

namespace kuv::Charts {

void RaiseChartIndexError(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

int TChartSeries::AddXY(double x, double y, const std::string& label, TColor color) {
  values_.push_back({x, y, label, color});
  Changed();
  return Count() - 1;
}

int TChartSeries::AddValue(double place, double value, const std::string& label, TColor color) {
  return ValuesVertical() ? AddXY(place, value, label, color) : AddXY(value, place, label, color);
}

const TChartValue& TChartSeries::Value(int index) const {
  if (index < 0 || index >= Count()) RaiseChartIndexError(index);
  return values_[static_cast<size_t>(index)];
}

void TChartSeries::Clear() {
  values_.clear();
  Changed();
}

void TChartSeries::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0 && pending_) {
    pending_ = false;
    Changed();
  }
}

void TChartSeries::Changed() {
  if (updates_ > 0) {
    pending_ = true;
  } else if (chart_) {
    chart_->Invalidate();
  }
}

}  // namespace kuv::Charts
