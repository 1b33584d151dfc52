// The grid over a small sales cube (rows UF and Categoria, columns Mes;
// Valor and Quantidade): binding and building with no window, the derived
// tests, cell sizes, moving fields, the detail level marker and border
// drags, and the member headers it paints.
#include "reports/dashboards/grid/cube_grid.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/screen_cursor.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/cube/cube_test_util.h"

namespace kuv {
namespace {

std::unique_ptr<TkuvCube> SalesCube() {
  return test::LoadedCube({{"UF", 'A', 2}, {"CATEGORIA", 'A', 10}, {"PRODUTO", 'A', 10}, {"MES", 'A', 7},
                           {"VALOR", 'N', 8}, {"QUANTIDADE", 'N', 8}},
                          {{"VALOR", 1}, {"QUANTIDADE", 1}},
                          {{"SP", "Bebidas", "Suco", "2026-01", 10.0, 1},
                           {"SP", "Bebidas", "Agua", "2026-02", 20.0, 2},
                           {"SP", "Doces", "Bala", "2026-01", 5.0, 3},
                           {"RJ", "Bebidas", "Suco", "2026-02", 7.0, 4}});
}

struct CubeGrid : ::testing::Test {
  std::unique_ptr<TkuvCube> cube = SalesCube();
  TkuvCubeGrid grid;
  void SetUp() override {
    grid.SetMeasureDC(std::make_unique<TRecordingDC>());
    grid.SetBounds(0, 0, 800, 400);
    grid.SetCube(cube.get());
  }
  void Fill(std::vector<std::string> rows, std::vector<std::string> columns) {
    for (const std::string& name : rows) grid.RowAxis().FieldsArea().AddColumn(name);
    for (const std::string& name : columns) grid.ColumnAxis().FieldsArea().AddColumn(name);
    TCubeGridAxisFactColumn& valor = grid.ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR");
    valor.AddMeasure("VALOR");
  }
};

TEST_F(CubeGrid, ActivatesBindsAndBuildsWithoutAWindow) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetShowTotals(1);
  grid.SetActive(true);
  EXPECT_FALSE(grid.HandleAllocated());
  ASSERT_TRUE(grid.Active());
  ASSERT_NE(grid.MainView(), nullptr);
  EXPECT_EQ(grid.MainView()->RowAxis().FieldNames(), (std::vector<std::string>{"UF", "CATEGORIA"}));
  EXPECT_EQ(grid.MainView()->ColumnAxis().FieldNames(), (std::vector<std::string>{"MES"}));
  EXPECT_TRUE(grid.MainView()->RowAxis().ShowGrandTotal());
  // RJ/Bebidas, RJ, SP/Bebidas, SP/Doces, SP, grand total.
  EXPECT_EQ(grid.MainView()->RowAxis().MemberCount(), 6);
  EXPECT_EQ(grid.DetailView()->AxisCount(), 3);
  EXPECT_EQ(&grid.DetailView()->Slice(), &grid.MainView()->Slice());
  // Initialised from the schema: caption, type, height, the width of a short field.
  const TCubeGridAxisColumn& uf = grid.RowAxis().FieldsArea().Columns(0);
  EXPECT_EQ(uf.Caption(), "Uf");
  EXPECT_EQ(uf.Height(), 21);
  EXPECT_EQ(uf.Width(), 100);
  EXPECT_EQ(grid.ColumnAxis().MeasuresArea().Columns(0).Caption(), "Valor");
  EXPECT_EQ(grid.RowAxis().MeasureBandSize(), 0);
  EXPECT_EQ(grid.ColumnAxis().MeasureBandSize(), 21);
  EXPECT_EQ(grid.RowAxis().Width(), 200);  // the two field buttons
  grid.SetActive(false);
  EXPECT_EQ(grid.MainView(), nullptr);
  EXPECT_EQ(grid.RowAxis().FieldCount(), 2);  // panes keep their areas
}

// A table reads only the detail view's field names and levels: its members
// wait until a grid whose columns are a series serves them.
TEST_F(CubeGrid, TheDetailViewGroupsItsMembersOnlyForAColumnSeries) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetActive(true);
  TkuvView& detail = *grid.DetailView();
  EXPECT_EQ(grid.ColumnAxis().GetViewAxis(), &grid.MainView()->ColumnAxis());
  EXPECT_TRUE(detail.RowAxis().RebuildPending());
  EXPECT_TRUE(detail.ColumnAxis().RebuildPending());

  // The measure moves to the rows: the columns become a series of the detail view.
  grid.ColumnAxis().MeasuresArea().Clear();
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.SetActive(true);
  ASSERT_TRUE(grid.IsColumnSeries());
  ASSERT_FALSE(grid.IsRowSeries());
  TkuvAxis* columns = grid.ColumnAxis().GetViewAxis();
  ASSERT_EQ(columns, &grid.DetailView()->ColumnAxis());
  TkuvView& main = *grid.MainView();
  for (auto [served, built] : {std::pair{columns, &main.ColumnAxis()}, {&grid.DetailView()->RowAxis(), &main.RowAxis()}}) {
    EXPECT_FALSE(served->RebuildPending());
    EXPECT_EQ(served->MemberCount(), built->MemberCount());
  }
  EXPECT_EQ(columns->MemberCount(), 2);  // 2026-01 and 2026-02: no totals
}

TEST_F(CubeGrid, TotalsNeedAFieldOnTheAxis) {
  Fill({"UF"}, {});
  grid.SetShowTotals(1);
  grid.SetActive(true);
  EXPECT_TRUE(grid.MainView()->RowAxis().ShowSubtotals());
  EXPECT_FALSE(grid.MainView()->ColumnAxis().ShowGrandTotal());
  EXPECT_FALSE(grid.MainView()->ColumnAxis().ShowSubtotals());
}

TEST_F(CubeGrid, DerivedTests) {
  EXPECT_TRUE(grid.IsColumnSeries());  // an empty grid is both
  EXPECT_TRUE(grid.IsRowSeries());
  EXPECT_EQ(grid.HeaderHeight(), 21);
  grid.SetCompactMode(true);
  EXPECT_EQ(grid.HeaderHeight(), 0);
  grid.SetCompactMode(false);
  Fill({"UF"}, {"MES"});
  EXPECT_FALSE(grid.IsColumnSeries());  // measures on the column axis
  EXPECT_TRUE(grid.IsRowSeries());
  grid.SetDisplayMode(5);
  EXPECT_FALSE(grid.IsMatrixList());
  grid.ColumnAxis().MeasuresArea().Clear();
  EXPECT_TRUE(grid.IsMatrixList());
  grid.SetDisplayMode(6);
  EXPECT_TRUE(grid.IsTitleMode());
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR");
  EXPECT_FALSE(grid.IsRowMeasuresOnly());  // the column axis has a field
  grid.ColumnAxis().FieldsArea().Clear();
  EXPECT_TRUE(grid.IsRowMeasuresOnly());
}

TEST_F(CubeGrid, CellSizesAreAtLeastAHeaderOr24InListLayout) {
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  EXPECT_GE(grid.ColumnAxis().CellSize(), 21);
  EXPECT_EQ(grid.RowAxis().CellSize(), 21);  // row series: the series size, made a header high
  grid.SetListLayout(true);
  EXPECT_EQ(grid.RowAxis().CellSize(), 24);
}

TEST_F(CubeGrid, MovingAFieldToMinusOneAppendsAndRebinds) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetActive(true);
  grid.MoveField("CATEGORIA", &grid.RowAxis().FieldsArea(), false, -1, 1, &grid.ColumnAxis().FieldsArea());
  EXPECT_EQ(grid.RowAxis().FieldCount(), 1);
  ASSERT_EQ(grid.ColumnAxis().FieldCount(), 2);
  EXPECT_EQ(grid.ColumnAxis().FieldsArea().Columns(1).FieldName, "CATEGORIA");
  EXPECT_EQ(grid.ColumnAxis().FieldsArea().Columns(1).Caption(), "Categoria");
  EXPECT_EQ(grid.MainView()->ColumnAxis().FieldNames(), (std::vector<std::string>{"MES", "CATEGORIA"}));
  EXPECT_EQ(ScreenCursor(), crDefault);
  grid.MoveField("MES", &grid.ColumnAxis().FieldsArea(), false, 99, 0, &grid.ColumnAxis().FieldsArea());
  EXPECT_EQ(grid.ColumnAxis().FieldsArea().Columns(1).FieldName, "MES");
  // A field the cube does not define fails in the caption, and the cursor comes back.
  EXPECT_THROW(grid.MoveField("NADA", nullptr, false, 0, -1, &grid.RowAxis().FieldsArea()), Exception);
  EXPECT_EQ(ScreenCursor(), crDefault);
}

TEST_F(CubeGrid, AMeasureMergedOntoAMeasureColumnMakesValores) {
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxisArea& measures = grid.ColumnAxis().MeasuresArea();
  grid.MoveField("QUANTIDADE", nullptr, true, 0, -1, &measures);
  ASSERT_EQ(measures.Count(), 1);
  EXPECT_EQ(measures.MeasureColumns(0).MeasureCount(), 2);
  EXPECT_EQ(measures.Columns(0).Caption(), "Valores");
  EXPECT_EQ(measures.MeasureColumns(0).Measures(1).MeasureIndex, 1);
  grid.MoveField("QUANTIDADE", nullptr, false, 0, -1, &measures);  // not merged: inserted before
  ASSERT_EQ(measures.Count(), 2);
  EXPECT_EQ(measures.Columns(0).FieldName, "QUANTIDADE");
  EXPECT_EQ(measures.Columns(0).Caption(), "Quantidade");
}

void Press(TControl& control, uint32_t message, int x, int y) {
  control.Perform(message, MK_LBUTTON, MakeLParam(x, y));
}

TEST_F(CubeGrid, TheMarkerReleasedOnTheRightHalfOfTheSecondButtonGivesLevel2) {
  Fill({"UF", "CATEGORIA", "PRODUTO"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  TRecordingDC dc;
  rows.PaintTo(dc);
  const TCubeGridAxisArea& fields = rows.FieldsArea();
  // No field hidden: the marker sits at the right edge of the last button, moved 3 pixels right.
  const TRect last = fields.Columns(2).Bounds;
  EXPECT_EQ(rows.MarkerRect(), (TRect{last.Right - 5, last.Top + 4, last.Right + 3, last.Bottom - 4}));
  const TRect second = fields.Columns(1).Bounds;
  Press(rows, WM_LBUTTONDOWN, rows.MarkerRect().Left + 1, rows.MarkerRect().Top + 1);
  EXPECT_EQ(rows.MarkerDrag(), 3);
  Press(rows, WM_MOUSEMOVE, second.Right - 2, second.Top + 5);
  EXPECT_EQ(rows.MarkerDrag(), 2);
  Press(rows, WM_LBUTTONUP, second.Right - 2, second.Top + 5);
  EXPECT_EQ(rows.DetailLevel(), 2);
  EXPECT_EQ(rows.MarkerDrag(), -1);
  EXPECT_EQ(grid.MainView()->RowAxis().FieldNames(), (std::vector<std::string>{"UF", "CATEGORIA"}));
  EXPECT_EQ(grid.DetailView()->RowAxis().AxisFieldCount(), 3);
  EXPECT_TRUE(fields.Columns(2).Hidden);
}

TEST_F(CubeGrid, ABorderDragSizesTheColumnNeverBelowItsMinimum) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  TCubeGridAxisColumn& last = rows.FieldsArea().Columns(1);
  const int32_t before = last.Width();
  const TRect b = last.Bounds;
  Press(rows, WM_LBUTTONDOWN, b.Right - 1, b.Top + 5);
  ASSERT_TRUE(rows.Tracking());
  Press(rows, WM_LBUTTONUP, b.Right + 29, b.Top + 5);
  EXPECT_EQ(last.Width(), before + 30);
  EXPECT_EQ(rows.Width(), rows.FieldsArea().TotalWidth());
  last.SetDataType('D');
  const TRect widened = last.Bounds;
  Press(rows, WM_LBUTTONDOWN, widened.Right - 1, widened.Top + 5);
  Press(rows, WM_LBUTTONUP, widened.Left - 500, widened.Top + 5);
  EXPECT_EQ(last.Width(), 80);
}

TEST_F(CubeGrid, ARowBorderDraggedUpKeepsTheHeaderHeight) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  TRecordingDC dc;
  rows.PaintTo(dc);
  ASSERT_FALSE(rows.CellRects().empty());
  const TRect first = rows.CellRects()[0];
  const int32_t before = rows.CellSize();
  Press(rows, WM_LBUTTONDOWN, first.Left + 5, first.Bottom - 1);
  ASSERT_TRUE(rows.Tracking());
  Press(rows, WM_LBUTTONUP, first.Left + 5, first.Bottom + 9);
  EXPECT_EQ(rows.CellSize(), before + 10);
  rows.PaintTo(dc);
  const TRect taller = rows.CellRects()[0];
  Press(rows, WM_LBUTTONDOWN, taller.Left + 5, taller.Bottom);
  Press(rows, WM_LBUTTONUP, taller.Left + 5, taller.Bottom - 200);
  EXPECT_EQ(rows.CellSize(), 21);
}

TEST_F(CubeGrid, ScrollBarsFollowTheContentUnlessCompact) {
  Fill({"UF", "CATEGORIA", "PRODUTO"}, {"MES"});
  grid.SetBounds(0, 0, 300, 120);
  grid.SetShowTotals(1);
  grid.SetActive(true);
  EXPECT_TRUE(grid.VertScrollBar().Visible());
  EXPECT_EQ(grid.VertScrollBar().SmallChange(), grid.RowAxis().CellSize());
  grid.ScrollRows(4);
  EXPECT_EQ(grid.VertScrollBar().Position(), grid.VertScrollBar().Max() - 1);
  grid.ScrollRows(2);
  EXPECT_EQ(grid.VertScrollBar().Position(), grid.VertScrollBar().Max() - 1 - grid.RowAxis().CellSize());
  grid.ScrollRows(1);
  EXPECT_EQ(grid.VertScrollBar().Position(), 0);
  grid.ScrollRows(7);  // not a request
  EXPECT_EQ(grid.VertScrollBar().Position(), 0);
  grid.SetCompactMode(true);
  grid.Reload();
  EXPECT_FALSE(grid.VertScrollBar().Visible());
  EXPECT_FALSE(grid.HorzScrollBar().Visible());
  EXPECT_EQ(grid.Margins, (TRect{0, 0, 0, 10}));
}

TEST_F(CubeGrid, DropsTakeThirdsOfAMeasureColumnAndHalvesOfOtherButtons) {
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxis& columns = grid.ColumnAxis();
  const TRect valor = columns.MeasuresArea().Columns(0).Bounds;
  const TRect mes = columns.FieldsArea().Columns(0).Bounds;
  const int32_t third = valor.Width() / 3;
  struct Case {
    const char* name;
    int32_t x, y;
    TCubeGridAxisArea* area;
    int position;
    bool merge;
  } cases[] = {
      {"QUANTIDADE", valor.Left + 1, valor.Top + 5, &columns.MeasuresArea(), 0, false},
      {"QUANTIDADE", valor.Left + third + 2, valor.Top + 5, &columns.MeasuresArea(), 0, true},
      {"QUANTIDADE", valor.Right - 2, valor.Top + 5, &columns.MeasuresArea(), 1, false},
      {"CATEGORIA", mes.Left + 2, mes.Top + 5, &columns.FieldsArea(), 0, false},
      {"CATEGORIA", mes.Right - 2, mes.Top + 5, &columns.FieldsArea(), 1, false},
      {"CATEGORIA", valor.Left + third + 2, valor.Top + 5, &columns.FieldsArea(), -1, false},  // fields stay fields
      {"QUANTIDADE", mes.Left + 2, mes.Top + 5, &columns.MeasuresArea(), -1, false},
  };
  for (const Case& c : cases) {
    const TCubeGridAxis::TDropPlace place = columns.DropPlaceAt(c.name, c.x, c.y);
    EXPECT_EQ(place.Area, c.area) << c.name << " at " << c.x;
    EXPECT_EQ(place.Position, c.position) << c.name << " at " << c.x;
    EXPECT_EQ(place.Merge, c.merge) << c.name << " at " << c.x;
  }
  // A measure dropped on the middle third joins the column, which becomes "Valores".
  columns.DropField("QUANTIDADE", nullptr, -1, valor.Left + third + 2, valor.Top + 5);
  ASSERT_EQ(columns.MeasuresArea().Count(), 1);
  EXPECT_EQ(columns.MeasuresArea().MeasureColumns(0).MeasureCount(), 2);
  EXPECT_EQ(columns.MeasuresArea().Columns(0).Caption(), "Valores");
  // A row field dropped on the right half of MES goes after it and leaves the rows.
  columns.DropField("UF", &grid.RowAxis().FieldsArea(), 0, mes.Right - 2, mes.Top + 5);
  EXPECT_EQ(grid.RowAxis().FieldCount(), 0);
  EXPECT_EQ(grid.MainView()->ColumnAxis().FieldNames(), (std::vector<std::string>{"MES", "UF"}));
}

TEST_F(CubeGrid, HoverLightsTheButtonUntilTheCursorLeaves) {
  TManualClock clock;
  SetWindowClock(&clock);
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  const TRect uf = rows.FieldsArea().Columns(0).Bounds.Offset(rows.BoundsRect().Left, rows.BoundsRect().Top);
  MouseMove(grid, {uf.Left + 5, uf.Top + 5});
  EXPECT_EQ(rows.HotColumn(), &rows.FieldsArea().Columns(0));
  EXPECT_TRUE(rows.HotTimer().Enabled());
  EXPECT_TRUE(grid.HoverTimer().Enabled());
  TRecordingDC dc;
  rows.PaintTo(dc);
  const std::string hotFill = "brush=" + std::to_string(RGB(216, 234, 249));
  EXPECT_NE(std::find_if(dc.Calls().begin(), dc.Calls().end(),
                         [&](const std::string& call) { return call.find(hotFill) != std::string::npos; }),
            dc.Calls().end());
  MouseMove(grid, {uf.Right + 300, uf.Top + 200});  // over the grid, off the pane
  clock.Advance(30);
  ProcessMessages();
  EXPECT_EQ(rows.HotColumn(), nullptr);
  EXPECT_FALSE(rows.HotTimer().Enabled());
  MouseMove(grid, {900, 900});  // off the grid: its hover ends at the next tick
  clock.Advance(30);
  ProcessMessages();
  EXPECT_FALSE(grid.HoverTimer().Enabled());
  // Cancelling the mode ends the hot states at once.
  MouseMove(grid, {uf.Left + 5, uf.Top + 5});
  ASSERT_NE(rows.HotColumn(), nullptr);
  rows.Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(rows.HotColumn(), nullptr);
  EXPECT_EQ(rows.HotIndex(), -1);
  SetWindowClock(nullptr);
}

TEST_F(CubeGrid, TheHeadersOfTheCellUnderTheMouseLightAndAHotHeaderLightsItsCells) {
  Fill({"UF"}, {"MES"});
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  TCubeGridAxis& columns = grid.ColumnAxis();
  TkuvCubeGridContent& content = grid.Content();
  auto paint = [](auto& pane) {
    TRecordingDC dc;
    pane.PaintTo(dc);
    return dc.Calls();
  };
  const std::string hotFill = "brush=" + std::to_string(RGB(216, 234, 249));
  auto hotCalls = [&](const std::vector<std::string>& calls) {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (call.find(hotFill) != std::string::npos) found.push_back(call.substr(0, call.find(' ', 9)));
    return found;
  };
  EXPECT_TRUE(hotCalls(paint(rows)).empty());
  paint(columns);
  // Over SP (row 1) in the first month: both headers light, the row header's rectangle hot.
  const TRect c = content.BoundsRect();
  MouseMove(grid, {c.Left + 5, c.Top + content.RowHeight() + 5});
  EXPECT_EQ(rows.HotIndex(), 1);
  EXPECT_EQ(columns.HotIndex(), 0);
  const TRect sp = rows.CellRects().at(1);
  const std::vector<std::string> lit = hotCalls(paint(rows));
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].rfind("FillRect " + std::to_string(sp.Left), 0), 0u) << lit[0];
  // Leaving the grid clears both.
  MouseMove(grid, {900, 900});
  EXPECT_EQ(rows.HotIndex(), -1);
  EXPECT_EQ(columns.HotIndex(), -1);
  // Over SP's header the content paints SP's row of cells hot (RJ's is the
  // current cell's, selected), and nothing else differs.
  const std::vector<std::string> plain = paint(content);
  const TRect header = sp.Offset(rows.BoundsRect().Left, rows.BoundsRect().Top);
  MouseMove(grid, {header.Left + 5, header.Top + 5});
  ASSERT_EQ(rows.HotIndex(), 1);
  const std::vector<std::string> lighted = paint(content);
  ASSERT_EQ(lighted.size(), plain.size());
  int changed = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == lighted[i]) continue;
    ++changed;
    // Each changed call draws within the second row's band.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(lighted[i].c_str(), "%*s %d,%d,%d,%d", &left, &top, &right, &bottom) == 4) {
      EXPECT_GE(top, content.RowHeight() - 1) << lighted[i];
      EXPECT_LE(bottom, 2 * content.RowHeight() + 1) << lighted[i];
    }
  }
  EXPECT_GT(changed, 0);
}

TEST_F(CubeGrid, PaintsMemberHeadersAndTotals) {
  Fill({"UF"}, {"MES"});
  grid.SetShowTotals(1);
  grid.SetActive(true);
  TRecordingDC dc;
  grid.RowAxis().PaintTo(dc);
  std::vector<std::string> texts;
  for (const std::string& call : dc.Calls())
    if (call.rfind("TextOut", 0) == 0) texts.push_back(call.substr(0, call.find(" color=")));
  // The row headers start level with the cells, below the column axis:
  // its measure row, its button band and one field row of 21 pixels make
  // 63. RJ, SP and the grand total follow in rows of 21, each painted one
  // pixel taller, the text 3 pixels in and centred (13 high in 22: 4 down);
  // the field button sits in the 21 pixels above the first row.
  const std::vector<std::string> expected{"TextOut 3,67 \"RJ\"", "TextOut 3,88 \"SP\"", "TextOut 3,109 \"Total\"",
                                          "TextOut 3,46 \"Uf\""};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(dc.Calls()[0], "FillRect 0,0,100,43 brush=" + std::to_string(RGB(248, 248, 248)));  // the band above
  ASSERT_GE(grid.RowAxis().CellRects().size(), 3u);
  EXPECT_EQ(grid.RowAxis().CellRects()[2], (TRect{0, 105, 100, 126}));
  EXPECT_EQ(grid.RowAxis().HeaderIndexAt(10, 110), 2);
  EXPECT_EQ(grid.RowAxis().HeaderIndexAt(10, 70), 0);
  // The drop button's arrow in the right 12 pixels of the button, then the
  // marker at the right edge of the last button, 3 pixels further right.
  EXPECT_EQ(dc.Calls()[dc.Calls().size() - 2].rfind("Polygon 90,51 96,51 93,54 ", 0), 0u);
  EXPECT_EQ(dc.Calls().back().rfind("Polygon 95,46 103,46 103,55 99,59 95,55 ", 0), 0u);
}


// The text calls of a pane's paint, without their colours.
std::vector<std::string> TextCalls(TCubeGridAxis& pane) {
  TRecordingDC dc;
  pane.PaintTo(dc);
  std::vector<std::string> texts;
  for (const std::string& call : dc.Calls())
    if (call.rfind("TextOut", 0) == 0) texts.push_back(call);
  return texts;
}

bool HasCall(const std::vector<std::string>& calls, const std::string& start) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; });
}

TEST_F(CubeGrid, ACaptionWithNoRoomAcrossATallHeaderStandsUpAlongIt) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetShowTotals(1);
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  rows.FieldsArea().Columns(0).SetWidth(12);
  grid.RecalcLayout();
  grid.AdjustAxisSizes();
  ASSERT_EQ(rows.Width(), 112);
  // Rows: RJ/Bebidas, RJ total, SP/Bebidas, SP/Doces, SP total, grand
  // total, 21 high from 63. SP spans its three rows (105 to 168) in a
  // 12-pixel column; indented 17 pixels (subtotals shown) its caption has
  // no room, so "SP" (12 wide, 13 high in the turned font) stands up in
  // the middle: x 0 + (12 - 13) / 2 = 0, y 105 + (63 + 12) / 2 - 10 = 132.
  // RJ spans two rows (63 to 105): y 63 + (42 + 12) / 2 - 10 = 80. The
  // detail captions have room and lie flat.
  const std::vector<std::string> texts = TextCalls(rows);
  const std::string turned = "color=" + std::to_string(clWindowText) + " font=Segoe UI,13,escapement=900";
  EXPECT_TRUE(HasCall(texts, "TextOut 0,80 \"RJ\" " + turned)) << ::testing::PrintToString(texts);
  EXPECT_TRUE(HasCall(texts, "TextOut 0,132 \"SP\" " + turned)) << ::testing::PrintToString(texts);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [&](const std::string& c) { return c.find("escapement") != std::string::npos; }),
            2);
  // Wide enough again: no caption stands up.
  rows.FieldsArea().Columns(0).SetWidth(100);
  grid.RecalcLayout();
  grid.AdjustAxisSizes();
  for (const std::string& call : TextCalls(rows)) EXPECT_EQ(call.find("escapement"), std::string::npos) << call;
}

TEST_F(CubeGrid, ChartModesShowRowValueScalesAndCompactModeStandsTheMeasureUp) {
  // The chart compact mode is for: one measure down the rows against the months.
  grid.ColumnAxis().FieldsArea().AddColumn("MES");
  grid.RowAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.SetDisplayMode(0);
  grid.SetCompactMode(true);
  grid.SetActive(true);
  TCubeGridAxis& rows = grid.RowAxis();
  EXPECT_EQ(rows.MeasureBandSize(), 50);
  EXPECT_EQ(grid.ColumnAxis().Height(), 0);  // headers have no height in compact mode
  rows.LevelRanges = {{{0, 1000, ""}}};
  const std::vector<std::string> texts = TextCalls(rows);
  // The single row (the whole cube, 21 high from the top: no button band)
  // has its scale in the band right of its header; the measure's caption
  // stands up at the left, half way down the pane above the strip that
  // names the months (400 less the margin of 10, 2 for the frame and the
  // strip's 70: 159).
  EXPECT_TRUE(HasCall(texts, "TextOut 0,159 \"Valor\" color=" + std::to_string(clBlack) +
                                 " font=Segoe UI,13,escapement=900"))
      << ::testing::PrintToString(texts);
  // The row is too low for two marks: no number, which would read as the row's value.
  for (const std::string& call : texts) EXPECT_EQ(call.find(".0"), std::string::npos) << call;
  // A row of 80 has marks at 0, 500 and 1000.
  rows.SetCellSize(80);
  EXPECT_TRUE(HasCall(TextCalls(rows), "TextOut " + std::to_string(rows.Width() - 10 - 24) + ",1 \"1.0k\""))
      << ::testing::PrintToString(TextCalls(rows));
  // Table mode shows no scale.
  grid.SetCompactMode(false);
  grid.SetDisplayMode(TkuvCubeGrid::kTableMode);
  rows.SetCellSize(80);
  rows.LevelRanges = {{{0, 1000, ""}}};
  for (const std::string& call : TextCalls(rows)) EXPECT_EQ(call.find("1.0k"), std::string::npos) << call;
}

TEST_F(CubeGrid, BordersShowSplitCursorsAndADragTracksAnInvertedLine) {
  Fill({"UF", "CATEGORIA"}, {"MES"});
  grid.SetActive(true);
  TCairoDC screen(800, 400);
  grid.SetSurface(&screen);
  grid.HandleNeeded();
  grid.Update();
  TCubeGridAxis& rows = grid.RowAxis();
  const TPoint at{rows.BoundsRect().Left, rows.BoundsRect().Top};
  const TRect uf = rows.FieldsArea().Columns(0).Bounds.Offset(at.X, at.Y);
  ASSERT_FALSE(rows.CellRects().empty());
  const TRect row = rows.CellRects()[0].Offset(at.X, at.Y);
  struct Case {
    TPoint point;
    TCursor cursor;
  } cases[] = {{{uf.Right - 1, uf.Top + 5}, crHSplit},  {{uf.Right + 1, uf.Top + 5}, crHSplit},
               {{uf.Left + 20, uf.Top + 5}, crDefault}, {{row.Left + 5, row.Bottom - 1}, crVSplit},
               {{row.Left + 5, row.Top + 8}, crDefault}};
  for (const Case& c : cases) {
    MouseMove(grid, c.point);
    EXPECT_EQ(CurrentCursor(), c.cursor) << c.point.X << "," << c.point.Y;
  }
  // Pressing on UF's right border draws the line, inverted, across the
  // grid at the border (offset 0: one pixel left of the pane's edge).
  TDeviceContext& buffer = *grid.BackBuffer();
  const int32_t y = row.Top + 8;
  const int32_t border = uf.Right - 1;
  const TColor before = buffer.GetPixel(border, y);
  const TColor inverted = before ^ 0xFFFFFF;
  const TColor further = buffer.GetPixel(border + 30, y);
  MouseDown(grid, TMouseButton::mbLeft, {uf.Right - 1, uf.Top + 5});
  EXPECT_EQ(buffer.GetPixel(border, y), inverted);
  EXPECT_EQ(screen.GetPixel(border, y), inverted);
  EXPECT_EQ(buffer.GetPixel(border, 399), buffer.GetPixel(border - 1, 399) ^ 0xFFFFFF);  // to the grid's bottom
  // Moving 30 pixels right: the line leaves (its pixels come back) and is drawn at the new place.
  MouseMove(grid, {uf.Right + 29, uf.Top + 5});
  EXPECT_EQ(buffer.GetPixel(border, y), before);
  EXPECT_EQ(buffer.GetPixel(border + 30, y), further ^ 0xFFFFFF);
  const int32_t width = rows.FieldsArea().Columns(0).Width();
  MouseUp(grid, TMouseButton::mbLeft, {uf.Right + 29, uf.Top + 5});
  EXPECT_EQ(buffer.GetPixel(border + 30, y), further);
  // The line stood on UF's last pixel (its edge lies inside the area): 29 pixels wider.
  EXPECT_EQ(rows.FieldsArea().Columns(0).Width(), width + 29);
  grid.SetSurface(nullptr);
}

TEST_F(CubeGrid, DoubleClicksOnHeadersReachTheGridWhichWantsArrowsAndCharacters) {
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  int clicks = 0;
  grid.OnDblClick = [&](TControl* sender) { clicks += sender == &grid; };
  const TRect rows = grid.RowAxis().BoundsRect();
  MouseDoubleClick(grid, {rows.Left + 20, rows.Bottom - 5});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(CubeGrid, PaintsThroughItsBackBufferAndNotWhileUpdating) {
  Fill({"UF"}, {"MES"});
  grid.SetActive(true);
  TCairoDC screen(800, 400);
  screen.State().Brush = {clRed, false};
  screen.FillRect({0, 0, 800, 400});
  grid.SetSurface(&screen);
  grid.HandleNeeded();
  grid.BeginUpdate();
  EXPECT_FALSE(grid.Redrawing());
  grid.Invalidate();
  grid.Update();
  EXPECT_EQ(screen.GetPixel(400, 300), clRed);  // locked: nothing painted, still invalid
  EXPECT_TRUE(grid.NeedsPaint());
  grid.BeginUpdate();
  grid.EndUpdate();
  EXPECT_FALSE(grid.Redrawing());  // nested: still locked
  grid.EndUpdate();
  EXPECT_TRUE(grid.Redrawing());
  grid.Update();
  EXPECT_FALSE(grid.NeedsPaint());
  ASSERT_NE(grid.BackBuffer(), nullptr);
  for (TPoint p : {TPoint{400, 300}, TPoint{30, 70}, TPoint{5, 30}})
    EXPECT_EQ(screen.GetPixel(p.X, p.Y), grid.BackBuffer()->GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
  EXPECT_NE(screen.GetPixel(400, 300), clRed);  // painted
  grid.SetBounds(0, 0, 640, 300);  // the buffer follows the client size
  grid.Update();
  EXPECT_EQ(static_cast<TCairoDC*>(grid.BackBuffer())->Width(), 640);
  grid.SetSurface(nullptr);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

const bool g_cubeGridFontsPinned = test::PinTestFonts();

TEST(CubeGridPictures, TablesAndCharts) {
  ASSERT_TRUE(g_cubeGridFontsPinned);
  // The chart samples checked by eye: columns, shapes and the legend; the others are gallery pictures only.
  const std::vector<std::string> checked = {"cube-grid-table", "cube-grid-list",   "cube-grid-compact",
                                            "cube-grid-frozen", "cube-grid-mode-1", "cube-grid-mode-3", "cube-grid-mode-4",
                                            "cube-grid-legend"};
  std::vector<TGallerySample> samples;
  for (const TGallerySample& sample : CubeGridSamples())
    if (std::find(checked.begin(), checked.end(), sample.Name) != checked.end()) samples.push_back(sample);
  EXPECT_EQ(samples.size(), checked.size());
  test::ExpectSamplePictures(samples);
}

}  // namespace
}  // namespace kuv
