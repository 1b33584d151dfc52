/*
 * Carries a chart item's settings over to a chart, be it the item itself or another one. The calls
 * build on each other: the series comes first, because the setup looks at the first series to
 * decide which axis shows the values; the theme comes next, because it changes fonts and the
 * legend; the item's settings come last, so that they win and the labels are measured in the final
 * font.
 */
#include "reports/items/graphs/md_graph_setup.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/charts/chart_theme.h"
#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

using namespace Charts;

namespace {

std::unique_ptr<TChartSeries> NewSeries(TMDGraphLayoutSerieType seriesType) {
  const auto bars = [](TMultiBar multiBar) {
    auto series = std::make_unique<TBarSeries>();
    series->MultiBar = multiBar;
    return series;
  };
  switch (seriesType) {
    case stBar:
      return bars(TMultiBar::mbSide);
    case stHorzBar:
      return std::make_unique<THorizBarSeries>();
    case stStackedBar:
      return bars(TMultiBar::mbStacked);
    case stStackedBar100:
      return bars(TMultiBar::mbStacked100);
    case stPie:
      return std::make_unique<TPieSeries>();
    case stLine:
      return std::make_unique<TLineSeries>();
  }
  // Reached by a number that names no kind, such as one read from a document.
  return nullptr;
}

// The captions of the values items, joined by commas.
std::string ValuesText(TMDGraphLayout& graph) {
  std::string text;
  TMDGraphValuesItemList& values = graph.GetValues();
  for (int i = 0; i < values.Count(); ++i) text += (i ? "," : "") + values.Item(i)->GetCaption();
  return text;
}

// A line of the font for each category item, bounded by the tallest chart
// (a hostile font size must not overflow the product).
int CategoryLabelsSize(const TCanvasFont& font, int categories) {
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = font;
  // The product is taken in 64 bits: two lines of 2^30 pixels make 2^31, which no longer fits an
  // int, and are cut to kMaxGraphHeight.
  const int64_t size = int64_t{canvas.TextHeight("Ag")} * categories;
  return static_cast<int>(std::clamp<int64_t>(size, 0, kMaxGraphHeight));
}

}  // namespace

TChartSeries* CreateChartSeries(TChart& chart, TMDGraphLayoutSerieType seriesType) {
  std::unique_ptr<TChartSeries> series = NewSeries(seriesType);
  return series ? &chart.AddSeries(std::move(series)) : nullptr;
}

void AlignChartLegend(TChart& chart, TMDGraphLegendPos position) {
  switch (position) {
    case glpLeft:
      chart.Legend.Alignment = TLegendAlignment::laLeft;
      break;
    case glpTop:
      chart.Legend.Alignment = TLegendAlignment::laTop;
      break;
    case glpRight:
      chart.Legend.Alignment = TLegendAlignment::laRight;
      break;
    case glpBottom:
      chart.Legend.Alignment = TLegendAlignment::laBottom;
      break;
  }
}

void SetupChartFromGraphLayout(TChart& chart, TMDGraphLayout& graph) {
  chart.View3D = graph.Effect3D();
  const std::string text = ValuesText(graph);
  chart.Legend.Visible = graph.ShowLegends();
  // Both bands are reset first, so a chart that is set up again keeps no size from an earlier
  // series kind.
  chart.BottomAxis.LabelsSize = 0;
  chart.LeftAxis.LabelsSize = 0;
  // Without a series no axis is known to carry the values: the left title is emptied and the
  // bottom title stays as it was.
  if (chart.SeriesCount() == 0) {
    chart.LeftAxis.Title.Caption.clear();
  } else if (chart.Series(0).ValuesVertical()) {
    // With vertical values the categories lie along the bottom: two of them at 13 pixels a line
    // give a band of 26.
    chart.BottomAxis.LabelsSize = CategoryLabelsSize(chart.BottomAxis.LabelsFont, graph.GetCategories().Count());
    chart.LeftAxis.Title.Caption = text;
    chart.BottomAxis.Title.Caption.clear();
  } else {
    chart.BottomAxis.Title.Caption = text;
    chart.LeftAxis.Title.Caption.clear();
  }
  AlignChartLegend(chart, graph.LegendPos());
  chart.Title.Text = std::string("Gráfico de "_w) + text;
}

void ApplyChartTheme(TChart& chart, const std::string& name) {
  // "Metro" looks up "TMetroTheme"; an empty name looks up "TTheme".
  if (const TChartTheme* theme = FindChartTheme("T" + name + "Theme")) theme->Apply(chart);
}

}  // namespace kuv::Reports
