#pragma once
// Chart series: the points one series shows, its title, its colour and its
// marks (the value labels over the points), and the kinds of series the
// chart offers: bars (side by side, stacked or stacked to 100 %),
// horizontal bars, pies and lines.
//
// A point has an x and a y; for a series whose values run along the
// vertical axis x is the point's place (its category's index) and y its
// value, for a horizontal one the other way round (AddValue picks).
#include <string>
#include <vector>

#include "platform/charts/chart_pen.h"
#include "platform/graphics/canvas.h"

namespace kuv::Charts {

class TChart;

// The list-index error of the chart's lists: "List index out of bounds (<index>)".
[[noreturn]] void RaiseChartIndexError(int index);

struct TChartValue {
  double X = 0;
  double Y = 0;
  std::string Label;
  // clDefault: the series' colour.
  TColor Color = clDefault;
};

struct TSeriesCallout {
  TColor BrushColor = clBlack;
  bool ArrowVisible = true;
};

struct TSeriesMarks {
  bool Visible = true;
  TChartPen Arrow;
  TSeriesCallout Callout;
  TColor BackColor = RGB(255, 255, 225);
  // The text in the series' colour, in place of the font's.
  bool FontSeriesColor = false;
  TCanvasFont Font;
  TChartPen Frame;
};

class TChartSeries {
 public:
  virtual ~TChartSeries() = default;
  virtual std::string ClassName() const = 0;
  // The values run along the vertical axis (every kind but horizontal bars).
  virtual bool ValuesVertical() const { return true; }
  // Each point takes its own colour from the palette (pies), not the series'.
  virtual bool ColorEachPoint() const { return false; }

  std::string Title;
  // clDefault: the chart's palette colour for the series' place.
  TColor SeriesColor = clDefault;
  TSeriesMarks Marks;

  // Appends a point; answers its index.
  int AddXY(double x, double y, const std::string& label = {}, TColor color = clDefault);
  // Appends the point of a value at a place, along the series' value axis.
  int AddValue(double place, double value, const std::string& label = {}, TColor color = clDefault);
  int Count() const { return static_cast<int>(values_.size()); }
  // Raises "List index out of bounds (<index>)".
  const TChartValue& Value(int index) const;
  void Clear();

  // Point changes between the two ask for one repaint at the end.
  void BeginUpdate() { ++updates_; }
  void EndUpdate();
  TChart* ParentChart() const { return chart_; }

 private:
  friend class TChart;
  void Changed();

  TChart* chart_ = nullptr;
  std::vector<TChartValue> values_;
  int updates_ = 0;
  bool pending_ = false;
};

enum class TMultiBar { mbNone, mbSide, mbStacked, mbStacked100 };

class TBarSeries : public TChartSeries {
 public:
  std::string ClassName() const override { return "TBarSeries"; }
  TMultiBar MultiBar = TMultiBar::mbSide;
  TChartPen BarPen;
};

class THorizBarSeries : public TBarSeries {
 public:
  std::string ClassName() const override { return "THorizBarSeries"; }
  bool ValuesVertical() const override { return false; }
};

class TPieSeries : public TChartSeries {
 public:
  std::string ClassName() const override { return "TPieSeries"; }
  bool ColorEachPoint() const override { return true; }
};

class TLineSeries : public TChartSeries {
 public:
  std::string ClassName() const override { return "TLineSeries"; }
  TChartPen LinePen{true, clDefault, 2};
};

}  // namespace kuv::Charts
