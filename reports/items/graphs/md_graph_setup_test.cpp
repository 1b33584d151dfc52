// A chart set up from a chart item as the renderer does it: the series of
// each kind, the Metro theme, then the item's axes, legend and title.
#include <gtest/gtest.h>

#include "platform/graphics/recording_dc.h"
#include "reports/items/graphs/md_graph_fixture_for_tests.h"
#include "reports/items/graphs/md_graph_setup.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {
namespace {

using namespace Charts;
using Testing::AddGraphItem;

// The order counts: the first entry is the colour expected for the first series.
const std::vector<TColor> kMetroPalette{RGB(0, 178, 243),  RGB(0, 185, 119), RGB(79, 0, 193),   RGB(255, 174, 31),
                                        RGB(172, 0, 114),  RGB(188, 118, 255), RGB(204, 216, 0), RGB(255, 64, 170),
                                        RGB(34, 124, 254), RGB(0, 209, 145)};

// Holds one chart item with 3D, a legend at the top, one category and two values, and sets up
// separate charts from it as the renderer would.
class GraphSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Testing::RegisterGraphTestFactories();
    graph->SetEffect3D(true);
    graph->SetShowLegends(true);
    // The theme puts the legend at the bottom, so a legend found at the top shows that the item's
    // setting was applied after it.
    graph->SetLegendPos(glpTop);
    AddGraphItem(graph->GetCategories(), "produto.nome", "Produto");
    AddGraphItem(graph->GetValues(), "vendas.valor", "A");
    AddGraphItem(graph->GetValues(), "vendas.qtd", "B");  // brings "measures" into the categories
  }
  // The renderer's way: series, theme, then the item's settings.
  void Prepare(TChart& chart, TChartSeries* series) {
    // The point is added before the theme and the setup, so both meet a series that already has
    // data.
    if (series) series->AddValue(0, 5, "x");
    ApplyChartTheme(chart, "Metro");
    SetupChartFromGraphLayout(chart, *graph);
  }

  TRecordingDC measure;  // 13 pixels a line
  // Replaces the shared measuring context while a test runs, which makes label sizes independent
  // of the machine's fonts. It is declared after the context it refers to and so is destroyed
  // before it.
  TMeasureDCOverride measuring{measure};
  // Holds the reference that keeps the item alive; the plain pointer below is valid only as long
  // as this one exists.
  IntfPtr<IMDDataArea> held{new TMDGraphLayout()};
  TMDGraphLayout* graph = dynamic_cast<TMDGraphLayout*>(held->GetObject());
};

// Runs every series kind through the same steps. What differs between the rows is the class, the
// way bars are stacked and the axis that shows the values.
TEST_F(GraphSetupTest, EachSeriesKindGetsItsAxesLegendTitleAndPalette) {
  const struct {
    TMDGraphLayoutSerieType type;
    const char* className;
    TMultiBar multiBar;  // bars only
    // Tells whether the values run along the left axis; the pie counts as vertical too and gets
    // the same titles and label band as the bars.
    bool vertical;
  } cases[] = {
      {stBar, "TBarSeries", TMultiBar::mbSide, true},
      {stHorzBar, "THorizBarSeries", TMultiBar::mbSide, false},
      {stStackedBar, "TBarSeries", TMultiBar::mbStacked, true},
      {stStackedBar100, "TBarSeries", TMultiBar::mbStacked100, true},
      {stPie, "TPieSeries", TMultiBar::mbNone, true},
      {stLine, "TLineSeries", TMultiBar::mbNone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    // A new chart for each row, so no title or band is left over from the row before.
    TChart chart;
    TChartSeries* series = CreateChartSeries(chart, c.type);
    ASSERT_NE(series, nullptr);
    Prepare(chart, series);
    EXPECT_EQ(series->ClassName(), c.className);
    // The cast picks the rows that have bars to check; the mbNone of the pie and line rows is
    // never compared.
    if (auto* bars = dynamic_cast<TBarSeries*>(series)) {
      EXPECT_EQ(bars->MultiBar, c.multiBar);
      EXPECT_FALSE(bars->BarPen.Visible);
    }
    EXPECT_TRUE(chart.View3D);
    EXPECT_TRUE(chart.Legend.Visible);
    EXPECT_EQ(chart.Legend.Alignment, TLegendAlignment::laTop);  // the item's, over the theme's
    EXPECT_EQ(chart.Title.Text, std::string("Gráfico de A,B"_w));
    EXPECT_EQ(chart.LeftAxis.LabelsSize, 0);
    // The two categories are "Produto" and the measures item that the second value brought in,
    // hence two lines of 13 pixels.
    if (c.vertical) {
      EXPECT_EQ(chart.BottomAxis.LabelsSize, 13 * 2);  // a line per categories item
      EXPECT_EQ(chart.LeftAxis.Title.Caption, "A,B");
      EXPECT_EQ(chart.BottomAxis.Title.Caption, "");
    } else {
      // Horizontal bars have their categories on the left axis, so no band is kept at the bottom,
      // and the values' title moves there.
      EXPECT_EQ(chart.BottomAxis.LabelsSize, 0);
      EXPECT_EQ(chart.BottomAxis.Title.Caption, "A,B");
      EXPECT_EQ(chart.LeftAxis.Title.Caption, "");
    }
    EXPECT_EQ(chart.ColorPalette(), kMetroPalette);
    EXPECT_EQ(chart.SeriesColorOf(0), RGB(0, 178, 243));
  }
  TChart chart;
  // A number that names no kind gives no series, and the chart must not have gained an empty one
  // either.
  EXPECT_EQ(CreateChartSeries(chart, static_cast<TMDGraphLayoutSerieType>(6)), nullptr);
  EXPECT_EQ(chart.SeriesCount(), 0);
}

// A context whose text lines are a billion pixels high (a hostile font size).
class TTallTextDC : public TRecordingDC {
 public:
  // One such line still fits an int, but two do not, so the overflow shows up with the fixture's
  // two categories.
  TPoint TextExtent(const std::string&) override { return {1, 1 << 30}; }
};

TEST_F(GraphSetupTest, ALabelBandStaysWithinTheTallestChart) {
  TTallTextDC tall;
  // Takes the place of the fixture's measuring context until this test ends.
  TMeasureDCOverride measuringTall{tall};
  TChart chart;
  // The band is measured only when the chart has a series with vertical values, so one is needed
  // here.
  CreateChartSeries(chart, stBar);
  SetupChartFromGraphLayout(chart, *graph);  // two categories items: 2^31 pixels
  EXPECT_EQ(chart.BottomAxis.LabelsSize, kMaxGraphHeight);
}

// The setup meets a chart that already carries sizes and titles, and the checks tell what it
// resets from what it leaves alone.
TEST_F(GraphSetupTest, WithoutSeriesNoLabelBandsAndNoValueTitle) {
  TChart chart;
  // Sizes other than 0, so that the zeros expected below can only come from the setup.
  chart.BottomAxis.LabelsSize = 40;
  chart.LeftAxis.LabelsSize = 40;
  chart.LeftAxis.Title.Caption = "old";
  chart.BottomAxis.Title.Caption = "kept";
  Prepare(chart, nullptr);
  EXPECT_EQ(chart.BottomAxis.LabelsSize, 0);
  EXPECT_EQ(chart.LeftAxis.LabelsSize, 0);
  EXPECT_EQ(chart.LeftAxis.Title.Caption, "");
  EXPECT_EQ(chart.BottomAxis.Title.Caption, "kept");
}

TEST_F(GraphSetupTest, AnUnknownLegendPositionLeavesTheLegend) {
  TChart chart;
  // Replaces the top position set by the fixture with a number that names none. The legend then
  // stays where the theme has put it.
  graph->SetLegendPos(static_cast<TMDGraphLegendPos>(4));
  Prepare(chart, nullptr);
  EXPECT_EQ(chart.Legend.Alignment, TLegendAlignment::laBottom);  // the theme's
}

// Applies the theme alone, without the item's settings over it, so each value checked is one the
// chart has right after the theme.
TEST_F(GraphSetupTest, TheMetroThemeSetsItsLook) {
  TChart chart;
  // The series is created before the theme is applied, because the marks checked at the end belong
  // to the series.
  TChartSeries& series = *CreateChartSeries(chart, stBar);
  // Red beforehand, so the white found afterwards must come from the theme.
  chart.SetColor(clRed);
  ApplyChartTheme(chart, "metro");  // names compare ignoring ASCII case
  EXPECT_EQ(chart.BevelOuter, TBevelCut::bvNone);
  EXPECT_EQ(chart.BevelInner, TBevelCut::bvNone);
  EXPECT_EQ(chart.BevelWidth, 1);
  EXPECT_EQ(chart.Color(), clWhite);
  EXPECT_FALSE(chart.Frame.Visible);
  EXPECT_FALSE(chart.View3DWalls);
  EXPECT_FALSE(chart.BackWall.Pen.Visible);

  const TChartLegend& legend = chart.Legend;
  EXPECT_EQ(legend.Alignment, TLegendAlignment::laBottom);
  EXPECT_TRUE(legend.FontSeriesColor);
  EXPECT_FALSE(legend.Frame.Visible);
  EXPECT_EQ(legend.Shadow.Color, clGray);
  EXPECT_EQ(legend.Shadow.HorizSize, 0);
  EXPECT_EQ(legend.Shadow.VertSize, 0);
  EXPECT_FALSE(legend.Shadow.Smooth);
  EXPECT_TRUE(legend.SymbolSquared);
  EXPECT_EQ(legend.VertSpacing, 2);

  EXPECT_EQ(chart.Title.Font.Name, "Segoe UI");
  EXPECT_EQ(chart.Title.Font.Points, 12);
  EXPECT_EQ(chart.Title.Font.Color, RGB(0, 178, 243));

  // The bottom and left axes share these settings; the checks after the loop cover what differs
  // between them and the two hidden axes.
  for (const TChartAxis* axis : {&chart.BottomAxis, &chart.LeftAxis}) {
    EXPECT_TRUE(axis->Visible);
    EXPECT_EQ(axis->Axis.Width, 1);
    EXPECT_EQ(axis->Axis.Color, clSilver);
    EXPECT_EQ(axis->Axis.EndStyle, TPenEndStyle::esFlat);
    EXPECT_FALSE(axis->Grid.Visible);
    EXPECT_FALSE(axis->TicksInner.Visible);
    EXPECT_EQ(axis->LabelsFont.Color, clGray);
    EXPECT_EQ(axis->LabelsFont.Name, "Segoe UI");
    EXPECT_EQ(axis->Title.Font.Color, clGray);
    EXPECT_EQ(axis->Title.Font.Name, "Segoe UI");
  }
  EXPECT_FALSE(chart.BottomAxis.Ticks.Visible);
  EXPECT_TRUE(chart.LeftAxis.Ticks.Visible);
  EXPECT_TRUE(chart.BottomAxis.LabelsMultiLine);
  EXPECT_FALSE(chart.BottomAxis.LabelsAlternate);
  EXPECT_EQ(chart.BottomAxis.LabelsAngle, 90);
  EXPECT_EQ(chart.LeftAxis.LabelsSeparation, 100);
  EXPECT_FALSE(chart.RightAxis.Visible);
  EXPECT_FALSE(chart.TopAxis.Visible);

  const TSeriesMarks& marks = series.Marks;
  EXPECT_FALSE(marks.Arrow.Visible);
  EXPECT_EQ(marks.Callout.BrushColor, clBlack);
  EXPECT_FALSE(marks.Callout.ArrowVisible);
  EXPECT_EQ(marks.BackColor, clWhite);
  EXPECT_TRUE(marks.FontSeriesColor);
  EXPECT_FALSE(marks.Frame.Visible);
  EXPECT_EQ(chart.ColorPalette(), kMetroPalette);
}

// Only the bare middle part of the class name is accepted: "MetroTheme" looks up
// "TMetroThemeTheme" and "TMetroTheme" looks up "TTMetroThemeTheme", and neither exists.
TEST_F(GraphSetupTest, ANameOfNoThemeChangesNothing) {
  for (const char* name : {"", "Classic", "MetroTheme", "TMetroTheme"}) {
    TChart chart;
    ApplyChartTheme(chart, name);
    // The Metro theme replaces the palette and hides the frame, so finding both in their default
    // state shows that it was not applied.
    EXPECT_EQ(chart.ColorPalette(), DefaultChartPalette()) << name;
    EXPECT_TRUE(chart.Frame.Visible) << name;
  }
}

}  // namespace
}  // namespace kuv::Reports
