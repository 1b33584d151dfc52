/*
 * Owns the chart's series and palette and resolves the colour of a series or a point; painting is
 * handed whole to PaintChart. Adding or removing series and replacing the palette each end in
 * Invalidate. Colours are worked out on request, so a new palette takes effect without touching
 * the series. Lookups by series index go through Series, which raises for an index outside the
 * list.
 */
#include "platform/charts/chart.h"

#include "platform/charts/chart_painter.h"

namespace kuv::Charts {

namespace {

TChartAxis HiddenAxis() {
  TChartAxis axis;
  axis.Visible = false;
  return axis;
}

}  // namespace

const std::vector<TColor>& DefaultChartPalette() {
  static const std::vector<TColor> palette{RGB(68, 114, 196), RGB(237, 125, 49), RGB(165, 165, 165),
                                           RGB(255, 192, 0),  RGB(91, 155, 213), RGB(112, 173, 71),
                                           RGB(38, 68, 120),  RGB(158, 72, 14),  RGB(99, 99, 99),
                                           RGB(153, 115, 0)};
  return palette;
}

TChart::TChart() : RightAxis(HiddenAxis()), TopAxis(HiddenAxis()), palette_(DefaultChartPalette()) {
  SetColor(clWhite);
  SetBounds(0, 0, 400, 250);
  Title.Font.Points = 12;
}

TChartSeries& TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
  series->chart_ = this;
  series_.push_back(std::move(series));
  Invalidate();
  // The move above left series empty, so the answer must come from the list.
  return *series_.back();
}

void TChart::RemoveAllSeries() {
  series_.clear();
  Invalidate();
}

void TChart::Paint() { PaintChart(*this, Canvas(), ClientRect()); }

TChartSeries& TChart::Series(int index) const {
  if (index < 0 || index >= SeriesCount()) RaiseChartIndexError(index);
  return *series_[static_cast<size_t>(index)];
}

void TChart::SetColorPalette(std::vector<TColor> palette) {
  palette_ = std::move(palette);
  Invalidate();
}

TColor TChart::PaletteColor(int place) const {
  if (palette_.empty()) return clBlack;
  // With the ten default colours, place 12 takes entry 2. The empty case must return first, or the
  // remainder would divide by zero.
  return palette_[static_cast<size_t>(place) % palette_.size()];
}

TColor TChart::SeriesColorOf(int index) const {
  const TColor own = Series(index).SeriesColor;
  return own == clDefault ? PaletteColor(index) : own;
}

TColor TChart::PointColor(int seriesIndex, int pointIndex) const {
  const TChartSeries& series = Series(seriesIndex);
  const TColor own = series.Value(pointIndex).Color;
  if (own != clDefault) return own;
  return series.ColorEachPoint() ? PaletteColor(pointIndex) : SeriesColorOf(seriesIndex);
}

}  // namespace kuv::Charts
