/*
 * Builds six charts from fixed data and hands them out as named, sized drawing functions. Nothing
 * is painted until a caller runs one; each run then makes a new chart, fills and themes it, and
 * paints it at the sample's size. No state passes from one run to the next.
 */
#include "reports/items/graphs/md_chart_samples.h"

#include "platform/charts/chart_painter.h"
#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_setup.h"
#include "reports/items/graphs/metro_theme.h"

namespace kuv::Reports {

namespace {

using namespace Charts;

constexpr int kSampleWidth = 400;
constexpr int kSampleHeight = 300;

struct TSampleSeries {
  const char* Title;
  std::vector<double> Values;
};

// The order matters: values are matched to states by position, so ABERTO's 1200 belongs to MG and
// its 3100 to SP.
const std::vector<std::string>& States() {
  static const std::vector<std::string> states{"MG", "PR", "RJ", "SP"};
  return states;
}

// Sales by state, one series per situation, as a chart item over them shows them.
const std::vector<TSampleSeries>& SalesBySituation() {
  static const std::vector<TSampleSeries> series{
      {"ABERTO", {1200, 800, 1500, 3100}}, {"PAGO", {2300, 950, 2100, 4200}}, {"CANCELADO", {300, 0, 450, 600}}};
  return series;
}

// The chart as the renderer leaves it: series filled, the theme applied, and
// the axes titled by the values' caption "VALOR".
void FillSample(TChart& chart, TMDGraphLayoutSerieType type, const std::vector<std::string>& categories,
                const std::vector<TSampleSeries>& series) {
  chart.SetBounds(0, 0, kSampleWidth, kSampleHeight);
  for (const TSampleSeries& sample : series) {
    TChartSeries* made = CreateChartSeries(chart, type);
    made->Marks.Visible = false;
    made->Title = sample.Title;
    // The position is both the x value and the index of the label, so there must be at least as
    // many categories as values.
    for (size_t k = 0; k < sample.Values.size(); ++k)
      made->AddValue(static_cast<double>(k), sample.Values[k], categories[k]);
  }
  TMetroTheme().Apply(chart);
  // Set after the theme, so the chart is flat whatever the theme chose.
  chart.View3D = false;
  const std::string text = "VALOR";
  // Needs at least one series. Horizontal bars measure their values along the bottom axis, so the
  // caption goes there for them.
  if (chart.Series(0).ValuesVertical()) chart.LeftAxis.Title.Caption = text;
  else chart.BottomAxis.Title.Caption = text;
  chart.Title.Text = std::string("Gráfico de "_w) + text;
}

TGallerySample Sample(const char* name, TMDGraphLayoutSerieType type, std::vector<std::string> categories,
                      std::vector<TSampleSeries> series) {
  // Captured by copy, because the function runs long after these parameters are gone.
  return {name, kSampleWidth, kSampleHeight, [=](TDeviceContext& dc) {
            TChart chart;
            FillSample(chart, type, categories, series);
            DrawChart(chart, dc, chart.ClientRect());
          }};
}

}  // namespace

std::vector<TGallerySample> ChartSamples() {
  const std::vector<std::string> months{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN"};
  const std::vector<std::string> categories{"ALIMENTOS", "BEBIDAS", "LIMPEZA", "HIGIENE\rPESSOAL"};
  // The pie has a single untitled series, with one slice for each category.
  return {
      Sample("chart-bar", stBar, States(), SalesBySituation()),
      Sample("chart-horizontal-bar", stHorzBar, States(), SalesBySituation()),
      Sample("chart-stacked-bar", stStackedBar, States(), SalesBySituation()),
      Sample("chart-stacked-bar-100", stStackedBar100, States(), SalesBySituation()),
      Sample("chart-pie", stPie, categories, {{"", {5400, 2100, 1300, 900}}}),
      Sample("chart-line", stLine, months,
             {{"2025", {1800, 2100, 1650, 2400, 2900, 2600}}, {"2026", {2000, 2500, 2300, 2100, 3300, 3600}}}),
  };
}

}  // namespace kuv::Reports
