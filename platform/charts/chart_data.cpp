/*
 * Turns a chart's series into plain arrays by category that a painter can plot. GatherChartData
 * lets the first series decide between pie and bars or lines and the direction of the values, then
 * picks the series that fit. FillCategories sums their points into the categories and settles
 * labels and colours, and FillRange widens the value range over the results. That order is
 * required: the range reads the filled values, and through BarBase and Shown also the stacking
 * mode.
 */
#include "platform/charts/chart_data.h"

#include <algorithm>
#include <cmath>

namespace kuv::Charts {

namespace {

const TBarSeries* AsBars(const TPlottedSeries& plotted) { return dynamic_cast<const TBarSeries*>(plotted.Series); }

bool Stacked(TMultiBar multiBar) { return multiBar == TMultiBar::mbStacked || multiBar == TMultiBar::mbStacked100; }

std::vector<TPlottedSeries> PlottedSeries(const TChart& chart, bool pie, bool vertical) {
  std::vector<TPlottedSeries> plotted;
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const TChartSeries& series = chart.Series(i);
    const bool isPie = dynamic_cast<const TPieSeries*>(&series) != nullptr;
    if (pie && i > 0) break;
    if (!pie && (isPie || series.ValuesVertical() != vertical)) continue;
    // The index in the chart is kept, so a series has the same automatic colour whether or not
    // others before it are left out. The pointer refers to a series the chart owns and is valid
    // only while it stays there.
    plotted.push_back({i, &series, chart.SeriesColorOf(i), {}, {}});
  }
  return plotted;
}

// A point's category place, or -1 when it has none the chart can show.
int PlaceOf(const TChartValue& value, bool vertical) {
  const double place = std::round(vertical ? value.X : value.Y);
  // A place of 2.4 goes to category 2. NaN fails both comparisons and gives -1, so it never
  // reaches the cast.
  return place >= 0 && place < kMaxChartCategories ? static_cast<int>(place) : -1;
}

double ValueOf(const TChartValue& value, bool vertical) { return vertical ? value.Y : value.X; }

// The palette's colours in turn; a pie closes its circle, so the last of
// its slices takes the next colour when the turn would give it the first
// slice's.
TColor AutomaticColor(const TChart& chart, const TPlottedSeries& plotted, size_t place, size_t count, bool pie) {
  const std::vector<TColor>& palette = chart.ColorPalette();
  if (!plotted.Series->ColorEachPoint()) return plotted.Color;
  if (palette.empty()) return clBlack;
  // With ten colours and eleven slices, the last slice (place 10) would get entry 0 beside the
  // first slice; it takes entry 1 instead.
  const bool meetsFirst = pie && place > 0 && place + 1 == count && place % palette.size() == 0;
  return palette[(place + (meetsFirst ? 1 : 0)) % palette.size()];
}

void FillCategories(const TChart& chart, TChartData& data) {
  int count = 0;
  // One more than the highest place; a place of -1 adds 0, so points without a category do not
  // count.
  for (const TPlottedSeries& plotted : data.Series)
    for (int i = 0; i < plotted.Series->Count(); ++i)
      count = std::max(count, PlaceOf(plotted.Series->Value(i), data.Vertical) + 1);
  data.Categories.assign(static_cast<size_t>(count), {});
  std::vector<bool> labelled(data.Categories.size(), false);
  for (TPlottedSeries& plotted : data.Series) {
    plotted.Values.assign(data.Categories.size(), kNoChartValue);
    plotted.Colors.assign(data.Categories.size(), clDefault);
    for (int i = 0; i < plotted.Series->Count(); ++i) {
      const TChartValue& point = plotted.Series->Value(i);
      const int place = PlaceOf(point, data.Vertical);
      const double value = ValueOf(point, data.Vertical);
      // A point with a usable place but a NaN or infinite value still lengthened the category list
      // above, yet adds no value, colour or label.
      if (place < 0 || !std::isfinite(value)) continue;
      double& slot = plotted.Values[static_cast<size_t>(place)];
      // The slot starts as NaN, which would swallow every sum, so the first value replaces it and
      // later ones add to it.
      slot = IsChartValue(slot) ? slot + value : value;
      TColor& color = plotted.Colors[static_cast<size_t>(place)];
      // Among points sharing a place, the first with a colour of its own wins; the first non-empty
      // label wins likewise, across all series.
      if (color == clDefault) color = point.Color;
      if (!labelled[static_cast<size_t>(place)] && !point.Label.empty()) {
        data.Categories[static_cast<size_t>(place)] = point.Label;
        labelled[static_cast<size_t>(place)] = true;
      }
    }
    for (size_t k = 0; k < plotted.Colors.size(); ++k)
      if (plotted.Colors[k] == clDefault)
        plotted.Colors[k] = AutomaticColor(chart, plotted, k, plotted.Colors.size(), data.Pie);
  }
}

void FillRange(TChartData& data) {
  for (size_t s = 0; s < data.Series.size(); ++s) {
    for (int k = 0; k < static_cast<int>(data.Categories.size()); ++k) {
      const double value = data.Series[s].Values[static_cast<size_t>(k)];
      if (!IsChartValue(value)) continue;
      const double base = data.BarBase(s, k);
      const double end = base + data.Shown(data.Series[s], k);
      // Both ends of a bar count. Stacked values 3, -2 and 4 span 0 to 3, 0 to -2 and 3 to 7,
      // which gives a range of -2 to 7.
      data.Low = std::min({data.Low, base, end});
      data.High = std::max({data.High, base, end});
    }
  }
}

}  // namespace

int TChartData::BarSeriesCount() const {
  return static_cast<int>(std::count_if(Series.begin(), Series.end(), [](const TPlottedSeries& s) { return AsBars(s); }));
}

double TChartData::Shown(const TPlottedSeries& series, int k) const {
  const double value = series.Values[static_cast<size_t>(k)];
  if (MultiBar != TMultiBar::mbStacked100 || !AsBars(series) || !IsChartValue(value)) return value;
  double total = 0;
  for (const TPlottedSeries& other : Series) {
    const double v = other.Values[static_cast<size_t>(k)];
    if (AsBars(other) && IsChartValue(v)) total += std::fabs(v);
  }
  // Values 1 and -3 have the total 4 and show as 25 and -75. A category of zeros shows 0 instead
  // of dividing by zero.
  return total > 0 ? value * 100 / total : 0;
}

double TChartData::BarBase(size_t s, int k) const {
  if (!Stacked(MultiBar) || !AsBars(Series[s])) return 0;
  const bool up = Shown(Series[s], k) >= 0;
  double base = 0;
  for (size_t before = 0; before < s; ++before) {
    if (!AsBars(Series[before])) continue;
    const double v = Shown(Series[before], k);
    // Positive and negative bars stack apart, away from zero on their own side. NaN is skipped, or
    // it would spoil the base of every later bar.
    if (IsChartValue(v) && (v >= 0) == up) base += v;
  }
  return base;
}

TChartData GatherChartData(const TChart& chart) {
  TChartData data;
  if (chart.SeriesCount() == 0) return data;
  const TChartSeries& first = chart.Series(0);
  data.Pie = dynamic_cast<const TPieSeries*>(&first) != nullptr;
  data.Vertical = first.ValuesVertical();
  data.Series = PlottedSeries(chart, data.Pie, data.Vertical);
  for (const TPlottedSeries& plotted : data.Series) {
    // The first bar series plotted sets the stacking for all of them; without one, MultiBar keeps
    // its default.
    if (const TBarSeries* bars = AsBars(plotted)) {
      data.MultiBar = bars->MultiBar;
      break;
    }
  }
  FillCategories(chart, data);
  FillRange(data);
  return data;
}

}  // namespace kuv::Charts
