#pragma once
// TChartData: what a painter plots of a chart's series, gathered once: the
// series drawn (a pie chart draws its first series alone; a chart of bars
// and lines draws those that run the way its first series runs), the
// categories with their labels, each series' value in each category, and
// the value range the value axis must show, stacked bars summed and 100 %
// stacked bars scaled to 100 in each category.
#include <limits>
#include <string>
#include <vector>

#include "platform/charts/chart.h"

namespace kuv::Charts {

// A category holds no more places than this; points placed farther are left out.
constexpr int kMaxChartCategories = 100000;

struct TPlottedSeries {
  int Index = 0;  // in the chart
  const TChartSeries* Series = nullptr;
  TColor Color = clBlack;  // the series' own or automatic colour
  // The value in each category; NaN where the series has no point. Points
  // sharing a place add up.
  std::vector<double> Values;
  // The colour of each category's point: its own, else for a series that
  // colours each point the palette's colour of the category, else the
  // series' colour.
  std::vector<TColor> Colors;
};

struct TChartData {
  bool Pie = false;
  // The values run along the vertical axis (the categories along the bottom).
  bool Vertical = true;
  TMultiBar MultiBar = TMultiBar::mbSide;
  std::vector<TPlottedSeries> Series;
  std::vector<std::string> Categories;
  // The value axis' data range, zero included.
  double Low = 0;
  double High = 0;

  int BarSeriesCount() const;
  // The value series s shows in category k as drawn: 100 % stacked bars
  // scaled to their category's total.
  double Shown(const TPlottedSeries& series, int k) const;
  // Where the bar of series s in category k starts along the value axis
  // (0 unless stacked: the total of the bars of the same sign before it).
  double BarBase(size_t s, int k) const;
};

TChartData GatherChartData(const TChart& chart);

inline bool IsChartValue(double value) { return value == value; }
constexpr double kNoChartValue = std::numeric_limits<double>::quiet_NaN();

}  // namespace kuv::Charts
