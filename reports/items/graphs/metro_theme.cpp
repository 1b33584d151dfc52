/*
 * Gives a chart its flat look by overwriting the chart's own settings in place. ApplyLook goes
 * from the panel to the legend and title, then the axes, and ends with the series the chart holds
 * at that moment. The bottom and left axes share one helper and get their differences after it;
 * the other two are hidden. The palette is only handed out here, not applied.
 */
#include "reports/items/graphs/metro_theme.h"

#include "platform/charts/chart.h"

namespace kuv::Reports {

using namespace Charts;

namespace {

constexpr const char* kMetroFont = "Segoe UI";

// What both shown axes share: a thin flat silver line, no grid, no inner
// ticks, gray labels and title.
void ApplyMetroAxis(TChartAxis& axis) {
  axis.Axis.Width = 1;
  axis.Axis.Color = clSilver;
  axis.Axis.EndStyle = TPenEndStyle::esFlat;
  axis.Grid.Visible = false;
  axis.TicksInner.Visible = false;
  axis.LabelsFont.Color = clGray;
  axis.LabelsFont.Name = kMetroFont;
  axis.Title.Font.Color = clGray;
  axis.Title.Font.Name = kMetroFont;
}

void ApplyMetroSeries(TChartSeries& series) {
  // Only bar series have a bar outline to hide; other kinds go straight on to the marks.
  if (auto* bars = dynamic_cast<TBarSeries*>(&series)) bars->BarPen.Visible = false;
  TSeriesMarks& marks = series.Marks;
  marks.Arrow.Visible = false;
  marks.Callout.BrushColor = clBlack;
  marks.Callout.ArrowVisible = false;
  marks.BackColor = clWhite;
  marks.FontSeriesColor = true;
  marks.Frame.Visible = false;
}

}  // namespace

std::vector<TColor> TMetroTheme::Palette() const {
  // The first colour is also the title's in ApplyLook; change both to keep them alike.
  return {RGB(0, 178, 243),  RGB(0, 185, 119),  RGB(79, 0, 193),  RGB(255, 174, 31), RGB(172, 0, 114),
          RGB(188, 118, 255), RGB(204, 216, 0), RGB(255, 64, 170), RGB(34, 124, 254), RGB(0, 209, 145)};
}

void TMetroTheme::ApplyLook(TChart& chart) const {
  chart.BevelOuter = TBevelCut::bvNone;
  chart.BevelInner = TBevelCut::bvNone;
  chart.BevelWidth = 1;
  chart.SetColor(clWhite);
  chart.Frame.Visible = false;
  chart.View3DWalls = false;
  chart.BackWall.Pen.Visible = false;

  TChartLegend& legend = chart.Legend;
  // Replaces any position set before, so a chart with a legend position of its own must set it
  // after the theme.
  legend.Alignment = TLegendAlignment::laBottom;
  legend.FontSeriesColor = true;
  legend.Frame.Visible = false;
  legend.Shadow = {clGray, 0, 0, false};
  legend.SymbolSquared = true;
  legend.VertSpacing = 2;

  chart.Title.Font.Name = kMetroFont;
  chart.Title.Font.Points = 12;
  chart.Title.Font.Color = RGB(0, 178, 243);

  ApplyMetroAxis(chart.BottomAxis);
  // The shared helper leaves the outer ticks alone, so the left axis keeps its own setting.
  chart.BottomAxis.Ticks.Visible = false;
  chart.BottomAxis.LabelsMultiLine = true;
  chart.BottomAxis.LabelsAlternate = false;
  chart.BottomAxis.LabelsAngle = 90;
  ApplyMetroAxis(chart.LeftAxis);
  chart.LeftAxis.LabelsSeparation = 100;
  chart.RightAxis.Visible = false;
  chart.TopAxis.Visible = false;

  for (int i = 0; i < chart.SeriesCount(); ++i) ApplyMetroSeries(chart.Series(i));
}

}  // namespace kuv::Reports
