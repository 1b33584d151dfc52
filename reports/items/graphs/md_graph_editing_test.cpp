// The chart's drop areas in the designer: where they lie over the plot and
// the legend, when they show, the selection they share, and a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/charts/chart_painter.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_drop_area.h"
#include "reports/items/graphs/md_graph_fixture_for_tests.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {
namespace {

using Testing::AddGraphItem;

// A chart with one item in each list. A single measure keeps the chart from adding its own
// measures item.
class GraphEditingTest : public Testing::GraphTest {
 protected:
  void SetUp() override {
    Testing::GraphTest::SetUp();
    // Placed away from the corner, so that mixing up chart and parent coordinates would show in
    // the results.
    graph->SetBounds(40, 30, 480, 300);
    AddGraphItem(graph->GetCategories(), "produto.nome", "Produto");
    AddGraphItem(graph->GetValues(), "vendas.valor", "Valor");
    AddGraphItem(graph->GetSeries(), "loja.uf", "UF");
  }
  // Measures with the same calls as PlaceDropAreas, so the expected places follow the fonts
  // instead of being fixed pixels.
  Charts::TChartLayout Layout() {
    TCanvas canvas(&SharedMeasureDC());
    return Charts::MeasureChart(*graph, canvas, graph->ClientRect());
  }
  // Layout rectangles are relative to the chart, the areas' bounds to its parent.
  TRect InParent(const TRect& r) const {
    return {r.Left + graph->Left(), r.Top + graph->Top(), r.Right + graph->Left(), r.Bottom + graph->Top()};
  }
};

TEST_F(GraphEditingTest, AreasLieOverThePlotAndUnderTheLegend) {
  // With no legend the series area falls back to its place below the values: 22 high plus a gap of
  // 10 gives 32, and its bottom is at 54.
  graph->SetShowLegends(false);
  graph->PlaceDropAreas();
  TRect plot = InParent(Layout().Plot);
  const TMDGraphDropArea &categories = graph->DropArea(0), &values = graph->DropArea(1), &series = graph->DropArea(2);
  EXPECT_EQ(categories.Parent(), graph->Parent());
  // The right edge is one short of the plot's, because the areas are a pixel narrower than the
  // plot.
  EXPECT_EQ(categories.BoundsRect(), (TRect{plot.Left, plot.Bottom - 22, plot.Right - 1, plot.Bottom}));
  EXPECT_EQ(values.BoundsRect(), (TRect{plot.Left, plot.Top, plot.Right - 1, plot.Top + 22}));
  EXPECT_EQ(series.BoundsRect(), (TRect{plot.Left, plot.Top + 32, plot.Left + 70, plot.Top + 54}));
  EXPECT_EQ(categories.Caption, "Categorias");
  EXPECT_EQ(series.Caption, std::string("Séries"_w));
  EXPECT_EQ(values.AcceptedKind, dakMeasures);
  EXPECT_EQ(series.AcceptedKind, dakDimensions);

  graph->SetShowLegends(true);
  graph->PlaceDropAreas();
  // Measured again, since showing the legend changes the layout. The series area now takes the
  // legend's width.
  const TRect legend = InParent(Layout().Legend);
  ASSERT_GT(legend.Width(), 0);
  EXPECT_EQ(series.BoundsRect(), (TRect{legend.Left, legend.Bottom, legend.Right, legend.Bottom + 22}));
  graph->SetBounds(60, 30, 480, 300);  // moving the chart places them again
  plot = InParent(Layout().Plot);
  EXPECT_EQ(values.Left(), plot.Left);
}

TEST_F(GraphEditingTest, AreasShowWithTheFocusOrADragAndHideWithoutTheFocus) {
  EXPECT_FALSE(graph->DropArea(1).Visible());
  graph->SetFocus();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(graph->DropArea(i).Visible()) << i;
  // Moving the focus to the page takes it from the chart, and the areas go with it.
  page->SetFocus();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(graph->DropArea(i).Visible()) << i;
  // The chart has no focus here, so it is the entering drag alone that brings the areas back.
  const auto source = Testing::NewItemSource(2, "vendas.qtd");
  bool accept = false;
  graph->DragOver(source.get(), 0, 0, TDragState::dsDragEnter, accept);
  EXPECT_TRUE(accept);
  EXPECT_TRUE(graph->DropArea(2).Visible());
}

TEST_F(GraphEditingTest, ASelectionInOneAreaIsTheChartsAndClearsTheOthers) {
  // Setting the index runs the area's selection handler, the path by which a choice reaches the
  // chart.
  graph->DropArea(0).SetItemIndex(0);
  EXPECT_EQ(graph->GetSelectedDataItem()->GetExpression(), "produto.nome");
  graph->DropArea(2).SetItemIndex(0);
  EXPECT_EQ(graph->GetSelectedDataItem()->GetExpression(), "loja.uf");
  EXPECT_EQ(graph->DropArea(0).ItemIndex(), -1);
  // Dragging from the chart carries the shared selection, whichever area it was made in.
  EXPECT_EQ(graph->GetDragInfo(0)->GetName(), "loja.uf");
}

TEST_F(GraphEditingTest, BordersBelongToThePage) {
  // At x 2 the pointer is on the item's border and at x 200 well inside it; the cursor has to
  // change back as well.
  graph->Perform(WM_MOUSEMOVE, 0, MakeLParam(2, 100));
  EXPECT_EQ(graph->Cursor(), crHSplit);
  graph->Perform(WM_MOUSEMOVE, 0, MakeLParam(200, 100));
  EXPECT_EQ(graph->Cursor(), crDefault);
  graph->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 100));
  graph->Perform(WM_LBUTTONUP, 0, MakeLParam(2, 100));
  EXPECT_FALSE(graph->Focused()) << "the page took the press";
  // A press on the border still selects the chart in the page, although it gives it no focus.
  EXPECT_EQ(page->GetSelectedItem().get(), item.get());
}

TEST_F(GraphEditingTest, PictureOfAChartWithItsThreeDropAreas) {
  page->SetAbsoluteLayout(false);  // a page as high as the picture: the whole chart on it
  page->SetBounds(0, 0, 600, 380);
  graph->SetShowLegends(true);
  graph->RebuildPreview();
  // Shows the areas, so it has to come before painting.
  graph->SetFocus();
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  TCairoDC dc(600, 380);
  form.PaintTo(dc, 0, 0);
  dc.SavePng(std::string(KUV_ARTIFACTS_FOLDER) + "/chart_drop_areas.png");
  // Each area's hatched band lies on the picture over the chart.
  for (int i = 0; i < 3; ++i) {
    // Goes through screen coordinates because the picture's origin is the form's corner, while the
    // area lies deeper in the tree.
    const TPoint at = graph->DropArea(i).ClientToScreen({0, 0});
    const int32_t x = at.X - form.Left(), y = at.Y - form.Top();
    // The hatching leaves gaps, so either of two neighbouring pixels may carry its colour.
    const TColor band[] = {dc.GetPixel(x, y), dc.GetPixel(x + 1, y)};
    EXPECT_TRUE(band[0] == ColorToRGB(clBtnShadow) || band[1] == ColorToRGB(clBtnShadow)) << i;
  }
}

}  // namespace
}  // namespace kuv::Reports
