// The grid's cell area, legend, member filter and title strip over a small
// sales cube: cell geometry and totals, keys and clicks moving the current
// cell, the rubber band over chart points, the value ranges, dropping fields
// on the legend, the member filter and the title tiles.
#include <gtest/gtest.h>

#include "platform/controls/input_events.h"
#include "platform/controls/messages.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_controller_form.h"
#include "reports/dashboards/grid/cube_grid_drag_source.h"
#include "reports/dashboards/grid/cube_grid_drop_down.h"
#include "reports/dashboards/grid/cube_grid_filter.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/grid/graph_drawing.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/form.h"
#include "reports/dashboards/grid/scale_strip.h"

namespace kuv {
namespace {

std::unique_ptr<TkuvCube> ContentSalesCube() {
  return test::LoadedCube({{"UF", 'A', 2}, {"CATEGORIA", 'A', 10}, {"MES", 'A', 7}, {"VALOR", 'N', 8},
                           {"QUANTIDADE", 'N', 8}},
                          {{"VALOR", 1}, {"QUANTIDADE", 1}},
                          {{"SP", "Bebidas", "2026-01", 10.0, 1},
                           {"SP", "Bebidas", "2026-02", 20.0, 2},
                           {"SP", "Doces", "2026-01", 5.0, 3},
                           {"RJ", "Bebidas", "2026-02", 7.0, 4}});
}

struct GridContent : ::testing::Test {
  std::unique_ptr<TkuvCube> cube = ContentSalesCube();
  TkuvCubeGrid grid;
  void SetUp() override {
    grid.SetMeasureDC(std::make_unique<TRecordingDC>());
    grid.SetBounds(0, 0, 800, 400);
    grid.SetCube(cube.get());
  }
  void Fill(std::vector<std::string> rows, std::vector<std::string> columns, std::vector<std::string> measures) {
    for (const std::string& name : rows) grid.RowAxis().FieldsArea().AddColumn(name);
    for (const std::string& name : columns) grid.ColumnAxis().FieldsArea().AddColumn(name);
    for (const std::string& name : measures) grid.ColumnAxis().MeasuresArea().AddMeasureColumn(name).AddMeasure(name);
  }
  TkuvCubeGridContent& Content() { return grid.Content(); }
  // A point of the content in grid coordinates.
  TPoint At(int32_t x, int32_t y) { return {Content().BoundsRect().Left + x, Content().BoundsRect().Top + y}; }
  std::pair<int32_t, int32_t> Current() { return {Content().CurrentCol, Content().CurrentRow}; }
};

TEST_F(GridContent, AnInactiveGridPaintsWhiteOnly) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  Content().SetBounds(0, 0, 300, 200);
  TRecordingDC dc;
  Content().PaintTo(dc);
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0], "FillRect 0,0,300,200 brush=" + std::to_string(clWhite));
}

TEST_F(GridContent, CellsByColumnAndRowWithTheirTotals) {
  // Rows RJ/Bebidas, RJ, SP/Bebidas, SP/Doces, SP, total; columns the two
  // months and the total, each with Valor and Quantidade.
  Fill({"UF", "CATEGORIA"}, {"MES"}, {"VALOR", "QUANTIDADE"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  ASSERT_EQ(Content().ColCount(), 6);
  ASSERT_EQ(Content().LastRow(), 5);
  const int32_t w = Content().ColumnWidth(), h = Content().RowHeight();
  EXPECT_EQ(w, grid.ColumnAxis().CellSize() / 2);
  const TAxisCellsInf cell = Content().CellInfo(3, 1);
  EXPECT_EQ(cell.Rect, (TRect{3 * w, h, 4 * w, 2 * h}));
  EXPECT_EQ(cell.FieldName, "QUANTIDADE");
  EXPECT_EQ(cell.ColMember, 1);
  EXPECT_TRUE(cell.IsTotal);  // RJ's subtotal row
  EXPECT_EQ(cell.TotalAxis, 1);
  EXPECT_FALSE(Content().CellInfo(0, 0).IsTotal);
  EXPECT_TRUE(Content().CellInfo(5, 0).IsColGrandTotal);
  EXPECT_TRUE(Content().CellInfo(0, 5).IsRowGrandTotal);
  EXPECT_TRUE(Content().CellInfo(5, 5).IsCornerTotal);
  TAxisCellsInf at;
  ASSERT_TRUE(Content().CellInfoAt({3 * w + 1, h + 1}, at));
  EXPECT_EQ(std::make_pair(at.Col, at.Row), std::make_pair(3, 1));
  EXPECT_FALSE(Content().CellInfoAt({6 * w + 1, 1}, at));
  EXPECT_FALSE(Content().CellInfoAt({1, 6 * h + 1}, at));
  // Scrolled: the rectangles move by both positions.
  Content().HorzBar().SetMax(1000);
  Content().HorzBar().SetPosition(w + 5);
  EXPECT_EQ(Content().CellInfo(1, 0).Rect.Left, -5);
  EXPECT_EQ(Content().CellInfo(1, 0).ScrollOffset, -5);
}

TEST_F(GridContent, KeysMoveTheCurrentCellAndWrap) {
  Fill({"UF", "CATEGORIA"}, {"MES"}, {"VALOR", "QUANTIDADE"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  const struct {
    std::pair<int32_t, int32_t> From;
    uint16_t Key;
    TShiftState Shift;
    std::pair<int32_t, int32_t> To;
  } cases[] = {
      {{4, 0}, VK_RIGHT, 0, {5, 0}},
      {{5, 0}, VK_RIGHT, 0, {0, 2}},   // row 1 (RJ's subtotal) is passed over
      {{5, 4}, VK_RETURN, 0, {0, 0}},  // row 5 is the grand total: round to row 0
      {{0, 0}, VK_LEFT, 0, {0, 0}},
      {{0, 2}, VK_LEFT, 0, {5, 1}},
      {{3, 0}, VK_UP, 0, {3, 0}},
      {{3, 5}, VK_DOWN, 0, {3, 5}},
      {{3, 3}, VK_HOME, 0, {0, 3}},
      {{3, 3}, VK_HOME, ssCtrl, {3, 0}},
      {{3, 3}, VK_END, 0, {5, 3}},
      {{3, 3}, VK_END, ssCtrl, {3, 5}},
  };
  for (const auto& c : cases) {
    Content().CurrentCol = c.From.first;
    Content().CurrentRow = c.From.second;
    Content().NavigateKey(c.Key, c.Shift);
    EXPECT_EQ(Current(), c.To) << c.From.first << "," << c.From.second << " key " << c.Key;
  }
  // Through the grid: keys reach the content.
  Content().CurrentCol = 0;
  Content().CurrentRow = 0;
  KeyDown(grid, VK_RIGHT);
  EXPECT_EQ(Current(), std::make_pair(1, 0));
}

TEST_F(GridContent, TheWrapStopsWhenEveryRowIsATotal) {
  Fill({}, {"MES"}, {"VALOR"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  ASSERT_EQ(Content().LastRow(), 0);
  Content().CurrentCol = Content().ColCount() - 1;
  Content().NavigateKey(VK_RIGHT, 0);
  EXPECT_EQ(Current(), std::make_pair(Content().ColCount() - 1, 0));
}

TEST_F(GridContent, TheCurrentCellAsksForScrollingAndSelectsItsHeaders) {
  Fill({"UF", "CATEGORIA"}, {"MES"}, {"VALOR", "QUANTIDADE"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  std::vector<int> hints;
  Content().OnRowScrollRequest = [&](TkuvCubeGridContent*, uint8_t hint) { hints.push_back(hint); };
  Content().OnColScrollRequest = [&](TkuvCubeGridContent*, uint8_t hint) { hints.push_back(10 + hint); };
  int changes = 0;
  grid.OnChange = [&](TkuvCubeGrid*) { ++changes; };
  Content().SetCurrentCell(3, 2);
  EXPECT_EQ(hints, (std::vector<int>{0, 10}));
  EXPECT_EQ(grid.RowAxis().Selection, (std::vector<int32_t>{2}));
  EXPECT_EQ(grid.ColumnAxis().Selection, (std::vector<int32_t>{1}));
  EXPECT_EQ(changes, 1);
  hints.clear();
  Content().SetCurrentCell(0, 5);
  EXPECT_EQ(hints, (std::vector<int>{4, 11}));
  hints.clear();
  Content().SetCurrentCell(5, 0);
  EXPECT_EQ(hints, (std::vector<int>{1, 14}));
}

TEST_F(GridContent, ClicksSelectCellsOnlyInTheTable) {
  Fill({"UF", "CATEGORIA"}, {"MES"}, {"VALOR"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetActive(true);
  int changes = 0;
  grid.OnChange = [&](TkuvCubeGrid*) { ++changes; };
  const int32_t w = Content().ColumnWidth(), h = Content().RowHeight();
  MouseClick(grid, At(w / 2, h / 2));  // the first click selects even the current cell
  EXPECT_EQ(changes, 1);
  MouseClick(grid, At(w / 2, h / 2));
  EXPECT_EQ(changes, 1);
  MouseClick(grid, At(w + 2, 2 * h + 2));
  EXPECT_EQ(Current(), std::make_pair(1, 2));
  EXPECT_FALSE(Content().Selecting);
  // In a chart mode a press starts a rubber band and leaves the current cell.
  grid.SetDisplayMode(1);
  MouseDown(grid, TMouseButton::mbLeft, At(2, 2));
  EXPECT_TRUE(Content().Selecting);
  EXPECT_EQ(Current(), std::make_pair(1, 2));
  MouseUp(grid, TMouseButton::mbLeft, At(2, 2));
  EXPECT_FALSE(Content().Selecting);
}

TEST_F(GridContent, ARubberBandOverThreeBarsSelectsThem) {
  Fill({"UF", "CATEGORIA"}, {}, {"VALOR"});
  grid.SetDisplayMode(1);
  grid.SetActive(true);
  TRecordingDC dc;
  Content().PaintTo(dc);
  ASSERT_EQ(Content().DataPoints.Count(), 3);  // RJ/Bebidas, SP/Bebidas, SP/Doces
  std::vector<std::vector<std::string>> values;
  for (int i = 0; i < 3; ++i) values.push_back(Content().DataPoints.Items(i).Values);
  EXPECT_NE(std::find(values.begin(), values.end(), std::vector<std::string>{"RJ", "Bebidas"}), values.end());
  MouseDown(grid, TMouseButton::mbLeft, At(0, 0));
  MouseMove(grid, At(Content().Width() - 1, 3 * Content().RowHeight()));
  MouseUp(grid, TMouseButton::mbLeft, At(Content().Width() - 1, 3 * Content().RowHeight()));
  EXPECT_EQ(Content().DataPoints.SelectedCount, 3);
  // Towards the upper left the band is empty and selects nothing.
  MouseDown(grid, TMouseButton::mbLeft, At(Content().Width() - 1, 3 * Content().RowHeight()));
  MouseUp(grid, TMouseButton::mbLeft, At(0, 0));
  EXPECT_EQ(Content().DataPoints.SelectedCount, 0);
}

TEST_F(GridContent, ModeOneBarsStandOnTheZeroOfTheirRange) {
  Fill({"UF"}, {}, {"VALOR"});
  grid.SetDisplayMode(1);
  grid.SetActive(true);
  // RJ 7, SP 35: the range 0 to NiceValue(35).
  const TAxisRange range = grid.ColumnAxis().LevelRanges.back()[0];
  EXPECT_EQ(range.Min, 0);
  EXPECT_EQ(range.Max, NiceValue(35));
  TRecordingDC dc;
  Content().PaintTo(dc);
  ASSERT_EQ(Content().DataPoints.Count(), 2);
  const int rj = Content().DataPoints.Items(0).Value == 7 ? 0 : 1;
  const TRect bar = Content().DataPoints.Items(rj).Rect;
  const int32_t h = Content().RowHeight(), top = rj * h;
  EXPECT_EQ(bar.Bottom, top + h);  // y(0): the row's bottom
  EXPECT_EQ(bar.Top, top + static_cast<int32_t>(std::lround((range.Max - 7) / range.Max * h)));
  EXPECT_EQ(bar.Left, 2);
}

// A colour field splits a state's cell into a bar (or point) per category,
// side by side: the scale reaches the largest of them (SP/Bebidas 30), not
// the state's sum (35).
TEST_F(GridContent, ColourFieldsScaleToTheLargestPointDrawn) {
  for (const uint8_t mode : {1, 2, 3}) {
    TkuvCubeGrid chart;
    chart.SetMeasureDC(std::make_unique<TRecordingDC>());
    chart.SetBounds(0, 0, 800, 400);
    chart.SetCube(cube.get());
    chart.RowAxis().FieldsArea().AddColumn("UF");
    chart.ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
    chart.Legend().DetailArea(TCubeGridLegend::kColourArea).AddColumn("CATEGORIA");
    chart.SetDisplayMode(mode);
    chart.SetActive(true);
    const TAxisRange range = chart.ColumnAxis().LevelRanges.back()[0];
    EXPECT_EQ(range.Max, NiceValue(30)) << "mode " << int(mode);
    EXPECT_EQ(range.Min, 0) << "mode " << int(mode);
  }
}

// The compact chart (one measure down, states across, no headers): the
// states share the plot's width, each named under its group, and a line's
// point at the top of the range lies whole inside the plot.
TEST_F(GridContent, CompactChartSpreadsItsGroupsNamesThemAndKeepsPointsInside) {
  grid.ColumnAxis().FieldsArea().AddColumn("UF");
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.Legend().DetailArea(TCubeGridLegend::kColourArea).AddColumn("CATEGORIA");
  grid.SetCompactMode(true);
  for (const uint8_t mode : {1, 3}) {
    grid.SetDisplayMode(mode);
    grid.SetActive(true);
    grid.SetBounds(0, 0, 800, 399);  // as a page lays the item out once its data arrived
    grid.SetBounds(0, 0, 800, 400);
    const int32_t width = Content().ClientWidth();
    const int32_t cell = grid.ColumnAxis().CellSize();
    EXPECT_GT(2 * cell, width - 2) << "mode " << int(mode) << ": two states share " << width;
    EXPECT_LE(2 * cell, width);
    ASSERT_GT(grid.ScaleStripHeight(), 0) << "mode " << int(mode);
    TRecordingDC dc;
    Content().PaintTo(dc);
    ASSERT_EQ(Content().DataPoints.Count(), 3) << "mode " << int(mode);
    for (int i = 0; i < Content().DataPoints.Count(); ++i) {
      const TRect r = Content().DataPoints.Items(i).Rect;
      EXPECT_GE(r.Top, 0) << "mode " << int(mode) << " point " << i;
      EXPECT_LE(r.Bottom, Content().ClientHeight()) << "mode " << int(mode) << " point " << i;
    }
    // Each state's name stands under the middle of its group.
    for (const char* state : {"RJ", "SP"}) {
      int32_t member = -1;
      TkuvAxis& axis = *grid.ColumnAxis().GetViewAxis();
      for (int32_t m = 0; m < axis.MemberCount(); ++m)
        if (axis.Section(m).DisplayValue(0) == state) member = m;
      ASSERT_GE(member, 0) << state;
      bool named = false;
      for (const std::string& call : dc.Calls()) {
        if (call.rfind("TextOut ", 0) != 0 || call.find(std::string("\"") + state + "\"") == std::string::npos) continue;
        const int32_t x = std::stoi(call.substr(8));
        named = named || (x > member * cell + cell / 4 && x < member * cell + cell * 3 / 4);
      }
      EXPECT_TRUE(named) << state << " in mode " << int(mode) << ": " << ::testing::PrintToString(dc.Calls());
    }
  }
}

// A series chart (the months inside each state's row, as a line): each
// month is named flat under the middle of its own point's cell, the names
// clear of each other; a row is tall enough for its value scale to show
// two numbers; and a row cut by the plot's bottom draws nothing of its
// scale beside the strip under the plot.
TEST_F(GridContent, ASeriesChartNamesItsPointsFlatAndGivesEachRowItsScale) {
  grid.SetBounds(0, 0, 800, 200);
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.ColumnAxis().FieldsArea().AddColumn("MES");
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.ColumnAxis().SetDetailLevel(0);
  grid.SetDisplayMode(3);
  grid.SetActive(true);
  ASSERT_TRUE(grid.IsColumnSeries());
  const int32_t cell = grid.ColumnAxis().CellSize();
  TRecordingDC dc;
  Content().PaintTo(dc);
  TkuvAxis& months = *grid.ColumnAxis().GetViewAxis();
  ASSERT_EQ(months.MemberCount(), 2);
  int32_t previousRight = INT32_MIN;
  for (int32_t m = 0; m < months.MemberCount(); ++m) {
    const std::string month = months.Section(m).DisplayValue(0);
    std::string call;
    for (const std::string& c : dc.Calls())
      if (c.rfind("TextOut ", 0) == 0 && c.find("\"" + month + "\"") != std::string::npos) call = c;
    ASSERT_NE(call, "") << month << ": " << ::testing::PrintToString(dc.Calls());
    EXPECT_EQ(call.find("escapement"), std::string::npos) << call;
    const int32_t left = std::stoi(call.substr(8)), right = left + int32_t(month.size()) * TRecordingDC::kCharWidth;
    EXPECT_GE(left, m * cell) << call;
    EXPECT_LE(right, (m + 1) * cell) << call;
    EXPECT_LE(std::abs((left + right) / 2 - (m * cell + cell / 2)), 2) << call;
    EXPECT_GT(left, previousRight) << call;
    previousRight = right;
  }
  // The rows' value scales: the first row's two numbers, the second row cut by the strip.
  TCubeGridAxis& rows = grid.RowAxis();
  const int32_t plotBottom = rows.Height() - rows.BottomReserve;
  ASSERT_GT(rows.BottomReserve, 0);
  TCairoDC drawn(rows.Width(), rows.Height());
  TRecordingDC scales(&drawn);
  rows.PaintTo(scales);
  std::vector<int32_t> numbers;
  for (const std::string& c : scales.Calls()) {
    const size_t quote = c.find('"');
    if (c.rfind("TextOut ", 0) == 0 && quote != std::string::npos && std::isdigit(uint8_t(c[quote + 1])))
      numbers.push_back(std::stoi(c.substr(c.find(',') + 1)));
  }
  const int32_t firstRowTop = Content().Top() - rows.Top(), h = Content().RowHeight();
  EXPECT_GE(std::count_if(numbers.begin(), numbers.end(), [&](int32_t y) { return y < firstRowTop + h; }), 2)
      << ::testing::PrintToString(scales.Calls());
  ASSERT_LT(plotBottom, firstRowTop + 2 * h) << "the second row runs past the plot";
  // The scales' band, under the line that closes the rows.
  for (int32_t y = plotBottom + 1; y < rows.Height(); ++y)
    for (int32_t x = rows.Width() - rows.MeasureBandSize(); x < rows.Width(); ++x)
      ASSERT_EQ(drawn.GetPixel(x, y), clWhite) << "at " << x << "," << y << " under the plot's bottom " << plotBottom;
}

// The series axis of a sparkline shows its points only: a total as an extra
// last point would turn every falling trend up.
TEST_F(GridContent, AFallingSparklineDrawsItsPointsOnlyAndADownArrow) {
  Fill({"UF"}, {}, {});
  auto column = std::make_unique<TCubeGridAxisSparklineColumn>(grid.ColumnAxis().MeasuresArea());
  column->FieldName = "VENDAS";
  column->GraphType = TCubeGridAxisGraphColumn::kLineWithArea;
  column->Indicator = 1;
  column->AddSeries("MES");
  column->SetCube(test::LoadedCube({{"UF", 'A', 2}, {"MES", 'A', 7}, {"VALOR", 'N', 8}}, {{"VALOR", 1}},
                                   {{"SP", "2026-01", 30.0}, {"SP", "2026-02", 20.0}, {"SP", "2026-03", 10.0}}));
  grid.ColumnAxis().MeasuresArea().AppendColumn(std::move(column));
  grid.SetActive(true);
  TRecordingDC dc;
  Content().PaintTo(dc);
  std::vector<std::string> lines, arrows;
  for (const std::string& call : dc.Calls()) {
    if (call.rfind("StrokePath M ", 0) == 0 && call.find(" L ") != call.rfind(" L ")) lines.push_back(call);
    if (call.rfind("FillPath", 0) == 0 && call.find("brush=" + std::to_string(TrendColour(-10))) != std::string::npos)
      arrows.push_back(call);
  }
  ASSERT_EQ(lines.size(), 1u);
  size_t segments = 0;
  for (size_t at = lines[0].find(" L "); at != std::string::npos; at = lines[0].find(" L ", at + 1)) ++segments;
  EXPECT_EQ(segments, 2u) << lines[0];  // three points, no total after them
  EXPECT_EQ(arrows.size(), 1u) << "the colour of a slope of -10 a month";
}

TEST_F(GridContent, RangesPerRowLevelFromTheFirstLevelShown) {
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.ColumnAxis().FieldsArea().AddColumn("MES");
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.SetDisplayMode(1);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  ASSERT_TRUE(grid.IsColumnSeries());  // each level keeps its own ranges
  const std::vector<TAxisLevelRange>& ranges = grid.RowAxis().LevelRanges;
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0][0].Max, NiceValue(27));  // the month totals: 15 and 27
  EXPECT_EQ(ranges[1][0].Max, NiceValue(20));  // by state and month
  grid.SetShowTotals(0);  // details only
  EXPECT_EQ(grid.RowAxis().LevelRanges[0][0].Max, 0);
  EXPECT_EQ(grid.RowAxis().LevelRanges[1][0].Max, NiceValue(20));
  // Not a series: every level shows the detail level's ranges.
  grid.ColumnAxis().MeasuresArea().AddMeasureColumn("QUANTIDADE").AddMeasure("QUANTIDADE");
  grid.SetShowTotals(1);
  ASSERT_FALSE(grid.IsColumnSeries());
  EXPECT_EQ(grid.RowAxis().LevelRanges[0][0].Max, grid.RowAxis().LevelRanges[1][0].Max);
}

TEST_F(GridContent, TheLegendRefusesMeasuresWhereNoneBelongOrOneIsThere) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetOptions(7);
  grid.SetActive(true);
  TCubeGridLegend& legend = grid.Legend();
  ASSERT_TRUE(legend.Visible());
  auto inside = [&](int area) {
    const TRect& b = legend.DetailArea(area).Bounds;
    return TPoint{b.Left + 10, b.Top + 15};
  };
  for (int area : {TCubeGridLegend::kDetailsArea, TCubeGridLegend::kShapeArea}) {
    const TPoint p = inside(area);
    EXPECT_FALSE(legend.DropField("QUANTIDADE", nullptr, -1, p.X, p.Y)) << area;
  }
  const TPoint colour = inside(TCubeGridLegend::kColourArea);
  ASSERT_TRUE(legend.DropField("QUANTIDADE", nullptr, -1, colour.X, colour.Y));
  EXPECT_EQ(legend.DetailArea(TCubeGridLegend::kColourArea).SingleMeasure(), "QUANTIDADE");
  const TPoint again = inside(TCubeGridLegend::kColourArea);
  EXPECT_FALSE(legend.DropField("VALOR", nullptr, -1, again.X, again.Y));
  // A dimension on "Forma" is taken; the data's values become its entries.
  const TPoint shape = inside(TCubeGridLegend::kShapeArea);
  ASSERT_TRUE(legend.DropField("CATEGORIA", nullptr, -1, shape.X, shape.Y));
  EXPECT_EQ(legend.DetailArea(TCubeGridLegend::kShapeArea).ValueCount(), 2);  // Bebidas, Doces
  EXPECT_TRUE(grid.HasMultiplePoints());
}

TEST_F(GridContent, TheLegendWritesAndReadsItsFilledAreas) {
  MDModel::TxpObjModelEx dom;
  grid.Legend().SaveToXML(dom.NewDocument("legend"));
  EXPECT_EQ(dom.SaveToString(), "<?xml version=\"1.0\"?>\n<legend><areas/></legend>\n");
  grid.Legend().DetailArea(TCubeGridLegend::kShapeArea).AddColumn("CATEGORIA");
  MDModel::TxpObjModelEx written;
  grid.Legend().SaveToXML(written.NewDocument("legend"));
  TkuvCubeGrid other;
  MDModel::TxpObjModelEx read;
  read.LoadMemory(written.SaveToString());
  other.Legend().LoadFromXML(read.DocumentElement());
  ASSERT_EQ(other.Legend().DetailArea(TCubeGridLegend::kShapeArea).Count(), 1);
  EXPECT_EQ(other.Legend().DetailArea(TCubeGridLegend::kShapeArea).Columns(0).FieldName, "CATEGORIA");
  for (const char* type : {"x", "6", "-1"}) {
    MDModel::TxpObjModelEx bad;
    bad.LoadMemory(std::string("<legend><areas><area type=\"") + type + "\"/></areas></legend>");
    EXPECT_THROW(other.Legend().LoadFromXML(bad.DocumentElement()), std::exception) << type;
  }
}

TEST_F(GridContent, OneMemberUncheckedThenAppliedLeavesItsRows) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetActive(true);
  ASSERT_EQ(grid.MainView()->RowAxis().MemberCount(), 2);  // RJ, SP
  TCubeGridFilter filter(grid);
  filter.SetBounds(0, 0, 200, 300);
  filter.SetActiveField("UF");
  ASSERT_EQ(filter.Shown().size(), 2u);
  filter.ToggleLine(0);  // RJ
  EXPECT_FALSE(filter.Values()->IsSelected(0));
  EXPECT_EQ(grid.MainView()->RowAxis().MemberCount(), 2);  // nothing applied yet
  filter.Apply();
  EXPECT_EQ(grid.MainView()->RowAxis().MemberCount(), 1);
  EXPECT_EQ(grid.FilteredField(), "UF");
  // Every member checked again: the field is no longer filtered.
  TCubeGridFilter again(grid);
  again.SetActiveField("UF");
  again.ToggleLine(0);
  again.Apply();
  EXPECT_EQ(grid.MainView()->RowAxis().MemberCount(), 2);
  EXPECT_EQ(grid.FilteredField(), "");
}

TEST_F(GridContent, TheDropDownAppliesOnOkOnlyAndFreesItself) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  TManualClock clock;
  SetWindowClock(&clock);
  TForm host;
  host.SetBounds(0, 0, 900, 500);
  grid.SetParent(&host);
  host.Show();
  grid.SetActive(true);
  TCubeGridAxisColumn& uf = grid.RowAxis().FieldsArea().Columns(0);
  for (bool ok : {false, true}) {
    grid.RowAxis().ShowColumnFilter(uf);
    TfrmCubeGridController* form = grid.RowAxis().FilterForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(grid.RowAxis().FilterColumn(), &uf);
    EXPECT_EQ(form->Width(), 281);
    EXPECT_EQ(form->Height(), 315);
    EXPECT_EQ(form->SearchEdit().EmptyText(), "Pesquisar");
    ASSERT_EQ(form->Links().Links().Count(), 2);
    EXPECT_EQ(form->Links().Links().GetLink(1)->Caption(), "Cancelar");
    form->Filter().ToggleLine(0);  // RJ
    form->Links().Links().GetLink(ok ? 0 : 1)->Click();
    ProcessMessages();
    EXPECT_EQ(grid.RowAxis().FilterForm(), nullptr);  // freed on close
    EXPECT_EQ(grid.RowAxis().FilterColumn(), nullptr);
    EXPECT_EQ(grid.MainView()->RowAxis().MemberCount(), ok ? 1 : 2);
    EXPECT_EQ(grid.FilteredField(), ok ? "UF" : "");
  }
  grid.SetParent(nullptr);
  SetWindowClock(nullptr);
}

// Field buttons dragged with the mouse between the panes of a shown grid.
struct GridDrag : GridContent {
  TManualClock clock;
  TForm host;
  void SetUp() override {
    GridContent::SetUp();
    SetWindowClock(&clock);
    host.SetBounds(0, 0, 900, 500);
    grid.SetParent(&host);
    host.Show();
  }
  void TearDown() override {
    grid.SetParent(nullptr);
    SetWindowClock(nullptr);
  }
  // A point of a pane's button or area rectangle, in the host's coordinates.
  static TPoint On(const TCubeGridPane& pane, const TRect& r, int32_t dx, int32_t dy) {
    return {pane.BoundsRect().Left + r.Left + dx, pane.BoundsRect().Top + r.Top + dy};
  }
  void Drag(TPoint from, TPoint to) {
    MouseDown(host, TMouseButton::mbLeft, from);
    MouseMove(host, {from.X + 10, from.Y + 10});
    MouseMove(host, to);
    MouseUp(host, TMouseButton::mbLeft, to);
  }
};

TEST_F(GridDrag, ButtonsDraggedOutOfAPaneMoveTheirFieldWhereTheTargetTakesIt) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetOptions(7);
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  TCubeGridAxis& columns = grid.ColumnAxis();
  TCubeGridLegend& legend = grid.Legend();
  ASSERT_TRUE(Supports<ICubeGridDragSource>(static_cast<TCubeGridPane*>(&legend)));
  // The press takes the button's picture, as big as the button.
  const TRect mes = columns.FieldsArea().Columns(0).Bounds;
  MouseDown(host, TMouseButton::mbLeft, On(columns, mes, 5, 5));
  EXPECT_EQ(columns.DragIndex(), 0);
  EXPECT_EQ(columns.DragArea(), &columns.FieldsArea());
  ASSERT_NE(columns.DragImages(), nullptr);
  EXPECT_EQ(columns.DragImages()->Count(), 1);
  EXPECT_EQ(columns.DragImages()->Width(), mes.Width());
  std::string name;
  columns.GetDraggedFieldName(name);
  EXPECT_EQ(name, "MES");
  MouseUp(host, TMouseButton::mbLeft, On(columns, mes, 5, 5));  // no move: no drag
  // The month onto the right half of UF: it leaves the columns for the rows, after UF.
  const TRect uf = rows.FieldsArea().Columns(0).Bounds;
  Drag(On(columns, mes, 5, 5), On(rows, uf, uf.Width() - 20, 5));
  EXPECT_EQ(grid.MainView()->RowAxis().FieldNames(), (std::vector<std::string>{"UF", "MES"}));
  EXPECT_EQ(columns.FieldCount(), 0);
  EXPECT_EQ(columns.DragIndex(), -1);
  // The measure onto "Forma" is refused; onto "Cor" it goes, leaving the column axis.
  const TRect valor = columns.MeasuresArea().Columns(0).Bounds;
  const TRect shape = legend.DetailArea(TCubeGridLegend::kShapeArea).Bounds;
  Drag(On(columns, valor, 5, 5), On(legend, shape, 10, 15));
  EXPECT_EQ(legend.DetailArea(TCubeGridLegend::kShapeArea).Count(), 0);
  EXPECT_EQ(columns.MeasuresArea().Count(), 1);
  const TRect colour = legend.DetailArea(TCubeGridLegend::kColourArea).Bounds;
  Drag(On(columns, valor, 5, 5), On(legend, colour, 10, 15));
  EXPECT_EQ(legend.DetailArea(TCubeGridLegend::kColourArea).SingleMeasure(), "VALOR");
  EXPECT_EQ(columns.MeasuresArea().Count(), 0);
  // From the legend back to the columns: the legend hears of the drop and lets the field go.
  const TRect held = legend.DetailArea(TCubeGridLegend::kColourArea).Columns(0).Bounds;
  Drag(On(legend, held, 5, 5), On(columns, columns.MeasuresArea().Bounds, 5, 5));
  EXPECT_EQ(legend.DetailArea(TCubeGridLegend::kColourArea).Count(), 0);
  ASSERT_EQ(columns.MeasuresArea().Count(), 1);
  EXPECT_EQ(columns.MeasuresArea().Columns(0).FieldName, "VALOR");
}

TEST_F(GridDrag, AReleaseOnTheArrowOpensTheFilterAndWithoutTheOptionNothingDrags) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetOptions(0);
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  const TRect uf = rows.FieldsArea().Columns(0).Bounds;
  MouseDown(host, TMouseButton::mbLeft, On(rows, uf, 5, 5));
  EXPECT_EQ(rows.DragIndex(), -1);  // option bit 0 off
  MouseUp(host, TMouseButton::mbLeft, On(rows, uf, 5, 5));
  EXPECT_EQ(rows.FilterForm(), nullptr);
  grid.SetOptions(1);
  // The arrow: the 16 pixels left of the marker's zone at the button's right.
  const TPoint arrow = On(rows, uf, uf.Width() - rows.DropButtonWidth(rows.FieldsArea().Columns(0)) - 8, 5);
  MouseDown(host, TMouseButton::mbLeft, arrow);
  EXPECT_EQ(rows.DragIndex(), -1);  // the arrow does not drag
  MouseUp(host, TMouseButton::mbLeft, arrow);
  ASSERT_NE(rows.FilterForm(), nullptr);
  EXPECT_EQ(rows.FilterColumn(), &rows.FieldsArea().Columns(0));
  EXPECT_TRUE(Supports<ICubeGridDropDown>(rows.FilterForm()));
  EXPECT_EQ(rows.FilterForm()->Filter().ActiveField(), "UF");
  // Inside the panel: the edit at the top, a 5-pixel spacer, the list, the links at the bottom.
  const TfrmCubeGridController& form = *rows.FilterForm();
  const TRect panel = form.Panel().ClientRect();
  EXPECT_EQ(form.SearchEdit().BoundsRect(), (TRect{0, 0, panel.Right, TfrmCubeGridController::kEditHeight}));
  const TRect links = form.Links().BoundsRect();
  EXPECT_GT(links.Height(), 0);
  EXPECT_EQ(links.Bottom, panel.Bottom);
  EXPECT_EQ(form.Filter().BoundsRect(), (TRect{0, TfrmCubeGridController::kEditHeight + 5, panel.Right, links.Top}));
  rows.FilterForm()->CancelFilter();
  ProcessMessages();
  EXPECT_EQ(rows.FilterForm(), nullptr);
}

// The drop-down is centred under the point it opens at (the button's right
// less 7) and kept on the screen: a button near the screen's left edge has
// it against that edge, with its arrow still under the button.
TEST_F(GridDrag, TheFilterOpensCentredUnderItsButtonOrAgainstTheScreensLeftEdge) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetActive(true);
  for (TCubeGridAxis* pane : {&grid.RowAxis(), &grid.ColumnAxis()}) {
    TCubeGridAxisColumn& column = pane->FieldsArea().Columns(0);
    const int32_t at = grid.ClientToScreen({pane->BoundsRect().Left + column.Bounds.Right - 7, 0}).X;
    pane->ShowColumnFilter(column);
    ProcessMessages();
    TfrmCubeGridController* form = pane->FilterForm();
    ASSERT_NE(form, nullptr);
    const TRect shown = form->BoundsRect();
    SCOPED_TRACE(column.FieldName + " at " + std::to_string(at));
    EXPECT_LT(shown.Left, at);
    EXPECT_GT(shown.Right, at);
    if (at - shown.Width() / 2 > 10)  // room on the left for half the form
      EXPECT_NEAR((shown.Left + shown.Right) / 2, at, 5);
    else
      EXPECT_LE(shown.Left, 10);
    form->CancelFilter();
    ProcessMessages();
  }
}

TEST_F(GridContent, TheFilterScrollsSearchesAndTogglesTheLineShown) {
  Fill({"UF"}, {"MES"}, {"VALOR"});
  grid.SetActive(true);
  TCubeGridFilter filter(grid);
  const int32_t line = filter.LineHeight();
  filter.SetBounds(0, 0, 200, 24 + line);  // room for one line: range 2 - 1 + 1
  filter.SetActiveField("MES");
  EXPECT_EQ(filter.VertBar().Max(), 2);
  filter.VertBar().SetPosition(1);
  EXPECT_EQ(filter.LineAt(1), 1);
  filter.ToggleLine(filter.LineAt(1));
  EXPECT_TRUE(filter.Values()->IsSelected(0));
  EXPECT_FALSE(filter.Values()->IsSelected(1));
  filter.SetSearchText("-01");
  ASSERT_EQ(filter.Shown(), (std::vector<int32_t>{0}));
  EXPECT_FALSE(filter.Values()->IsSelected(1));  // hidden lines keep their checks
}

// The label calls of one DrawScaleLabel, its text and its tick.
struct TScaleLabelCalls {
  std::string Text, Tick;
  int Answer = 0;
};
TScaleLabelCalls ScaleLabel(const TCanvasFont& vertical, int y, const std::string& text, TScaleAlign align,
                            int room) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  TScaleLabelCalls calls;
  calls.Answer = DrawScaleLabel(canvas, vertical, 50, y, text, align, room);
  for (const std::string& call : dc.Calls()) {
    if (call.rfind("TextOut", 0) == 0) calls.Text = call;
    if (call.rfind("Line", 0) == 0) calls.Tick = call;
  }
  return calls;
}

TEST_F(GridContent, ScaleLabelsTakeTheirWidthAndStandUpWhenWideInsideTheStrip) {
  TRecordingDC measure;
  TCanvas canvas(&measure);
  canvas.Font.Name = "Segoe UI";  // the labels' font
  canvas.Font.Points = 8;
  auto flat = [&](const std::string& text) { return canvas.TextWidth(text); };
  const int wide = flat("1250.0"), five = flat("5");
  TCanvasFont vertical;
  vertical.Escapement = 900;
  canvas.Font = vertical;
  const int run = canvas.TextWidth("1250.0"), month = canvas.TextWidth("2026-01");
  struct Case {
    const char* why;
    std::string text;
    int y;
    TScaleAlign align;
    int room;
    std::string textOut, tick;
  } cases[] = {
      {"narrow: flat, centred on x + 9", "5", 7, TScaleAlign::Centre, 30,
       "TextOut " + std::to_string(59 - five / 2) + ",12 \"5\"", "Line 49,0 49,7"},
      {"wide: turned, 9 to the left, standing across y 12 but not above the top", "1250.0", 7, TScaleAlign::Centre,
       200, "TextOut 50," + std::to_string(std::max(12 + run / 2, run)) + " \"1250.0\"", "Line 40,0 40,7"},
      {"right-aligned: hangs down from y 5", "2026-01", 0, TScaleAlign::Right, 70,
       "TextOut 50," + std::to_string(std::min(5 + month, 70)) + " \"2026-01\"", "Line 40,-7 40,0"},
      {"not below the strip's bottom", "1250.0", 7, TScaleAlign::Centre, run,
       "TextOut 50," + std::to_string(run) + " \"1250.0\"", "Line 40,0 40,7"},
      {"no room to stand up: flat", "1250.0", 7, TScaleAlign::Centre, run - 1,
       "TextOut " + std::to_string(59 - wide / 2) + ",12 \"1250.0\"", "Line 49,0 49,7"},
  };
  for (const Case& c : cases) {
    const TScaleLabelCalls calls = ScaleLabel(vertical, c.y, c.text, c.align, c.room);
    EXPECT_EQ(calls.Text.rfind(c.textOut, 0), 0u) << c.why << ": " << calls.Text;
    EXPECT_EQ(calls.Text.find("escapement=900") != std::string::npos, c.textOut.rfind("TextOut 50,", 0) == 0) << c.why;
    EXPECT_EQ(calls.Tick.rfind(c.tick, 0), 0u) << c.why << ": " << calls.Tick;
    canvas.Font.Name = "Segoe UI";
    canvas.Font.Points = 8;
    canvas.Font.Escapement = 0;
    EXPECT_EQ(calls.Answer, flat(c.text) + 5) << c.why;  // the width in the label font
  }
}

TEST_F(GridContent, TitleModeShowsATileForEachRowField) {
  Fill({"UF", "CATEGORIA"}, {}, {"VALOR"});
  grid.SetDisplayMode(TkuvCubeGrid::kTitleMode);
  grid.SetActive(true);
  TkuvCubeGridContentTitle& title = grid.ContentTitle();
  EXPECT_TRUE(title.Visible());
  EXPECT_FALSE(Content().Visible());
  ASSERT_EQ(title.Count(), 2);
  EXPECT_EQ(title.Items(0).ColourIndex, 1);  // the count after adding
  EXPECT_EQ(title.Items(1).Name, "CATEGORIA");
  EXPECT_EQ(title.IndexOfName("categoria"), -1);
  EXPECT_EQ(title.Items(1).BoundsRect().Width(), 399);  // 798 wide: two columns
  // A slide runs one second on the window clock, then paints the tile plainly again.
  TManualClock clock;
  SetWindowClock(&clock);
  title.Items(0).Animate();
  EXPECT_GE(clock.Now(), 1000u);
  EXPECT_FALSE(title.Items(0).Animating());
  SetWindowClock(nullptr);
}

}  // namespace
}  // namespace kuv
