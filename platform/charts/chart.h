#pragma once
// TChart: the chart control: title, legend, four axes, walls, bevels,
// frame, 3D view, a colour palette and the series it owns. It holds what a
// chart shows; its painter (chart_painter.h) draws it.
//
// Colours: a series of clDefault colour takes the palette's colour of its
// place in the chart (the palette repeats); a point of clDefault colour
// takes its series' colour, or for a series that colours each point the
// palette's colour of the point's place.
#include <memory>
#include <string>
#include <vector>

#include "platform/charts/chart_axis.h"
#include "platform/charts/chart_legend.h"
#include "platform/charts/chart_series.h"
#include "platform/charts/chart_title.h"
#include "platform/charts/chart_wall.h"
#include "platform/controls/custom_control.h"

namespace kuv::Charts {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TChart : public TCustomControl {
 public:
  // 400 by 250 pixels, the default palette.
  TChart();

  TChartTitle Title;
  TChartLegend Legend;
  TChartAxis LeftAxis;
  TChartAxis RightAxis;
  TChartAxis TopAxis;
  TChartAxis BottomAxis;
  TChartWall BackWall;
  TChartWall LeftWall;
  TChartWall BottomWall;
  bool View3D = true;
  bool View3DWalls = true;
  TBevelCut BevelOuter = TBevelCut::bvRaised;
  TBevelCut BevelInner = TBevelCut::bvNone;
  int BevelWidth = 1;
  TChartPen Frame;

  // Takes the series, which joins the end of the list; answers it.
  TChartSeries& AddSeries(std::unique_ptr<TChartSeries> series);
  // Frees every series.
  void RemoveAllSeries();
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // Raises "List index out of bounds (<index>)".
  TChartSeries& Series(int index) const;

  const std::vector<TColor>& ColorPalette() const { return palette_; }
  // An empty palette leaves every automatic colour black.
  void SetColorPalette(std::vector<TColor> palette);
  // The colour of the series at index, and of one of its points.
  TColor SeriesColorOf(int index) const;
  TColor PointColor(int seriesIndex, int pointIndex) const;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TChart");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  TColor PaletteColor(int place) const;

  std::vector<std::unique_ptr<TChartSeries>> series_;
  std::vector<TColor> palette_;
};

// The palette a new chart has.
const std::vector<TColor>& DefaultChartPalette();

}  // namespace kuv::Charts
