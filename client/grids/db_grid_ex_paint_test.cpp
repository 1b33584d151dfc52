#include <gtest/gtest.h>

#include <algorithm>

#include "client/grids/column_ex.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/grids/grid_image_cache.h"
#include "client/grids/memo_edit.h"
#include "client/grids/progress_picture.h"
#include "client/ui/grid_cell_data.h"
#include "client/ui/painter_interfaces.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Notes each part it is asked to paint: the part, the painted column, the
// state, the text, the group level and the rectangle's size.
class TPartNotingPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  struct TSeen {
    std::string Part;
    int32_t Col, State, Level;
    std::string Text;
    TRect Rect;
  };
  std::vector<TSeen> Seen;
  void Paint(IControl*, TDeviceContext*, IInterface* data, const TRect& rect, const char* part) override {
    IntfPtr<IGridCellData> cell = Supports<IGridCellData>(data);
    if (!cell) return;
    IntfPtr<IString> text;
    cell->GetText(text);
    Seen.push_back({part, cell->GetCol(), cell->GetState(), cell->GetGroupLevel(), IStringToStr(text.get()), rect});
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

// The paint manager keeps painters by class name: this grid has its own.
class TNotedGrid : public TDBGridEx {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TNotedGrid");
    TDBGridEx::AddClassNames(names);
  }
};

// The sales grid in a form that answers the noting painter.
class TPaintedForm : public TWinControl {
 public:
  static inline IntfPtr<TPartNotingPainter> Painter{NewCOMObject<TPartNotingPainter>()};
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

struct TPaintBench : test::TExGridOverSales<TNotedGrid> {
  TPaintedForm painted;
  explicit TPaintBench(int32_t rows = 10) : TPaintBench(test::Sales(rows)) {}
  explicit TPaintBench(std::unique_ptr<TkuvRecordset> rs) : TExGridOverSales(std::move(rs)) {
    painted.SetBounds(0, 0, 500, 300);
    form.SetParent(&painted);
    painted.HandleNeeded();
    Bind();
  }
  std::vector<TPartNotingPainter::TSeen> Parts() {
    TPaintedForm::Painter->Seen.clear();
    Paint();
    return TPaintedForm::Painter->Seen;
  }
  // The first part of that name painted for the column whose text is text.
  static const TPartNotingPainter::TSeen* Find(const std::vector<TPartNotingPainter::TSeen>& seen,
                                                const std::string& part, int32_t col, int32_t stateBit) {
    for (const auto& s : seen)
      if (s.Part == part && s.Col == col && (stateBit == 0 || (s.State & stateBit))) return &s;
    return nullptr;
  }
};

// A number cell reads in the reader's separators, by its column's display
// format or in its shortest form; the record keeps its ".".
TEST(DBGridExPaint, NumberCellsReadInTheReadersSeparators) {
  const struct {
    const char* Locale;
    const char *Valor, *Preco;
  } cases[] = {{"pt_BR", "1.000,25", "27,9"}, {"C", "1,000.25", "27.9"}};
  for (const auto& c : cases) {
    TDisplayLocaleScope locale(c.Locale);
    auto rs = test::Table({{"VALOR", 'N', 15, 2}, {"PRECO", 'N', 15, 1}}, {{Variant(1000.25), Variant(27.9)}});
    for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;
    rs->FieldDef(0).Mask = "#,##0.00";
    TPaintBench t(std::move(rs));
    auto seen = t.Parts();
    const auto* valor = TPaintBench::Find(seen, "cell", 0, kCellFirstVisibleRow);
    const auto* preco = TPaintBench::Find(seen, "cell", 1, kCellFirstVisibleRow);
    ASSERT_TRUE(valor && preco) << c.Locale;
    EXPECT_EQ(valor->Text, c.Valor) << c.Locale;
    EXPECT_EQ(preco->Text, c.Preco) << c.Locale;
    EXPECT_EQ(t.view.FieldByName("PRECO").AsString(), "27.9") << "the field's own text";
  }
}

TEST(DBGridExPaint, TitlesCarryTheirSortMarksAndDropButtons) {
  TPaintBench t;
  t.grid.SetOptions(t.grid.Options() & ~Opt(TDBGridExOption::dgeEditing));
  t.grid.SortFields = {"VENDA desc", "PRODUTO", "PRODUTO desc"};
  auto seen = t.Parts();
  const auto* venda = TPaintBench::Find(seen, "cell", 0, kCellFixed);
  const auto* produto = TPaintBench::Find(seen, "cell", 1, kCellFixed);
  const auto* valor = TPaintBench::Find(seen, "cell", 2, kCellFixed);
  ASSERT_TRUE(venda && produto && valor);
  EXPECT_EQ(venda->State & (kCellSortAscending | kCellSortDescending), kCellSortDescending);
  EXPECT_EQ(produto->State & (kCellSortAscending | kCellSortDescending), kCellSortAscending);
  EXPECT_EQ(valor->State & (kCellSortAscending | kCellSortDescending), 0);
  EXPECT_EQ(venda->Text, "Venda");
  // The drop button: the title's right 15 pixels, without its last row and column.
  const auto* button = TPaintBench::Find(seen, "dropbutton", 0, 0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Rect, (TRect{venda->Rect.Right - 15, 0, venda->Rect.Right - 1, venda->Rect.Bottom - 1}));
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeEditing));
  EXPECT_EQ(TPaintBench::Find(t.Parts(), "dropbutton", 0, 0), nullptr) << "editing grids have none";
}

TEST(DBGridExPaint, TheTitleUnderTheMouseIsHotUntilTheCursorLeavesTheGrid) {
  TManualClock clock;
  SetWindowClock(&clock);
  TPaintBench t;
  MouseMove(t.painted, {50, 10});  // over VENDA's title
  auto seen = t.Parts();
  EXPECT_NE(TPaintBench::Find(seen, "cell", 0, kCellHot), nullptr);
  EXPECT_EQ(TPaintBench::Find(seen, "cell", 1, kCellHot), nullptr);
  MouseMove(t.painted, {450, 250});  // beside the grid, which hears no move there
  clock.Advance(TDBGridEx::kHotTitleMs);
  ProcessMessages();
  seen = t.Parts();
  EXPECT_EQ(TPaintBench::Find(seen, "cell", 0, kCellHot), nullptr);
  SetWindowClock(nullptr);
}

TEST(DBGridExPaint, TheIndicatorShowsCheckMarksAndDataCellsTheirRowState) {
  TPaintBench t(3);
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeMultiSelect) | Opt(TDBGridExOption::dgeShowFocus));
  t.view.SetRecNo(2);
  t.grid.SelectedRows().SetCurrentRowSelected(true);
  t.view.SetRecNo(1);
  auto seen = t.Parts();
  std::vector<int32_t> indicator;
  for (const auto& s : seen)
    if (s.Part == "cell" && (s.State & kCellIndicator)) indicator.push_back(s.State & (kCellFixed | kCellIndicator | kCellChecked));
  EXPECT_EQ(indicator, (std::vector<int32_t>{kCellFixed | kCellIndicator, kCellIndicator, kCellIndicator | kCellChecked,
                                             kCellIndicator}));
  // Record 1 is current and focused in VENDA; record 2 is checked.
  std::vector<std::pair<std::string, int32_t>> venda;
  for (const auto& s : seen)
    if (s.Part == "cell" && s.Col == 0 && !(s.State & kCellFixed))
      venda.emplace_back(s.Text, s.State & (kCellSelected | kCellFocused | kCellChecked | kCellFirstVisibleRow));
  ASSERT_GE(venda.size(), 3u);
  EXPECT_EQ(venda[0], (std::pair<std::string, int32_t>{"1", kCellSelected | kCellFocused | kCellFirstVisibleRow | kCellChecked}));
  EXPECT_EQ(venda[1], (std::pair<std::string, int32_t>{"2", kCellChecked}));
  EXPECT_EQ(venda[2], (std::pair<std::string, int32_t>{"3", 0}));
  // Every record checked: the indicator title says so.
  for (int32_t recNo : {1, 3}) {
    t.view.SetRecNo(recNo);
    t.grid.SelectedRows().SetCurrentRowSelected(true);
  }
  seen = t.Parts();
  EXPECT_TRUE(TPaintBench::Find(seen, "cell", -1, kCellFixed)->State & kCellChecked);
}

TEST(DBGridExPaint, AGroupRowIsOneWideCellWithItsGroupsText) {
  TPaintBench t(4);
  t.grid.GroupFields = {"PRODUTO"};
  t.view.Close();  // as the grid groups: the view's fields follow the tree
  t.view.GroupTree({"PRODUTO"}, 0);
  t.view.First();
  auto seen = t.Parts();
  const auto group = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.Part == "group"; });
  ASSERT_NE(group, seen.end());
  EXPECT_EQ(group->Level, 0);
  EXPECT_EQ(group->Col, 0);
  EXPECT_EQ(group->Text, "Produto 1");
  // From VENDA's left edge (20) to VALOR's right edge (272).
  EXPECT_EQ(group->Rect, (TRect{0, 0, 272 - 20, 24}));
  // The group row paints no cell of its own in any column.
  const int32_t groups = static_cast<int32_t>(std::count_if(seen.begin(), seen.end(), [](const auto& s) { return s.Part == "group"; }));
  const int32_t dataCells = static_cast<int32_t>(std::count_if(seen.begin(), seen.end(), [](const auto& s) {
    // Rows are 24 high; the empty cell that runs the column on below them is taller.
    return s.Part == "cell" && !(s.State & (kCellFixed | kCellIndicator)) && s.Col == 0 && s.Rect.Height() == 24;
  }));
  EXPECT_GE(groups, 3);  // each product is a group of its own
  EXPECT_EQ(groups + dataCells, t.grid.RowCount() - 1);
}

TEST(DBGridExPaint, ColumnsRunOnBelowTheLastRowAndABlankTitleFillsTheStripBeyondThem) {
  TPaintBench t(2);  // rows of 24 from 23: the last one ends at 71 in a grid of 400 x 200
  const auto seen = t.Parts();
  const int32_t below = 200 - 24 - 1 - 71;  // to a row's height above the client's bottom
  for (int32_t col : {-1, 0, 2}) {  // the indicator and the data columns
    const auto run = std::find_if(seen.begin(), seen.end(), [&](const auto& s) {
      return s.Part == "cell" && s.Col == col && s.Rect.Height() == below;
    });
    ASSERT_NE(run, seen.end()) << col;
    EXPECT_EQ(run->State & (kCellFixed | kCellIndicator | kCellChecked), 0) << col;
    EXPECT_EQ(run->Text, "") << col;
  }
  // Beyond VALOR (to 272) up to the client's right edge.
  const auto* strip = TPaintBench::Find(seen, "cell", 3, kCellFixed);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->Text, "");
  EXPECT_EQ(strip->Rect.Width(), 400 - 272);
}

TEST(DBGridExPaint, ContentFormatCellsLeaveTheirTextToTheGrid) {
  TPaintBench t(2);
  auto& produto = static_cast<TColumnEx&>(*t.grid.VisibleColumns()[1]);
  produto.SetContentFormat("<b>${PRODUTO}</b>");
  auto seen = t.Parts();
  const auto* cell = TPaintBench::Find(seen, "cell", 1, 0);
  for (const auto& s : seen) {
    if (s.Part == "cell" && s.Col == 1 && !(s.State & kCellFixed)) {
      EXPECT_EQ(s.Text, "");
    }
  }
  ASSERT_NE(cell, nullptr);
  t.view.SetRecNo(2);
  EXPECT_EQ(t.grid.GetFieldValue("PRODUTO").ToString(), "Produto 2");
}

TEST(DBGridExColumns, LongFieldsTurnAutoHeightOn) {
  struct TCase {
    int32_t Size;
    bool AutoHeight;
  };
  for (const TCase& c : {TCase{40, true}, TCase{30, false}}) {
    auto rs = test::Table({{"NOTA", 'A', static_cast<uint16_t>(c.Size)}}, {{Variant("a")}});
    rs->FieldDef(0).Flags = 0x01;
    test::TExGridOverSales<TDBGridEx> t(std::move(rs));
    t.Bind();
    auto* column = dynamic_cast<TColumnEx*>(t.grid.VisibleColumns().at(0));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->AutoHeight(), c.AutoHeight) << c.Size;
  }
}

// Rows of 24 from 23 and the indicator 20 wide; VENDA's title ends at x 84.
TEST(DBGridExColumns, TitleLinesSizeColumnsAndARowSizedByTheUserSetsEveryRowsHeight) {
  TPaintBench t;
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeRowSizing));
  auto drag = [&](TPoint from, TPoint to) {
    MouseDown(t.painted, TMouseButton::mbLeft, from);
    MouseMove(t.painted, to);
    MouseUp(t.painted, TMouseButton::mbLeft, to);
  };
  drag({84, 10}, {100, 10});
  EXPECT_EQ(t.grid.ColWidths(1), 80);
  EXPECT_TRUE(t.grid.SortFields.empty()) << "sizing is no title click";
  const int32_t records = t.grid.DataLink().BufferCount();
  drag({10, 47}, {10, 63});
  EXPECT_EQ(t.grid.DefaultRowHeight(), 40);
  EXPECT_EQ(t.grid.RowHeights(2), 40);
  EXPECT_LT(t.grid.DataLink().BufferCount(), records) << "fewer records fit";
  EXPECT_EQ(t.grid.SelectedRows().Count(), 0) << "sizing checks no record";

  // Rows sized to their texts keep their own heights.
  static_cast<TColumnEx&>(*t.grid.VisibleColumns()[1]).SetAutoHeight(true);
  drag({10, 63}, {10, 80});
  EXPECT_EQ(t.grid.DefaultRowHeight(), 40);
}

TEST(DBGridExColumns, RowsGrowToTheirHtmlContent) {
  TPaintBench t(3);
  const int32_t normal = t.grid.RowHeights(1);
  auto& produto = static_cast<TColumnEx&>(*t.grid.VisibleColumns()[1]);
  produto.SetContentFormat("${PRODUTO}<br>${VENDA}<br>${VALOR}");
  t.grid.BeginLayout();
  t.grid.EndLayout();
  // Three lines of 13 and 8 pixels of margin.
  EXPECT_EQ(t.grid.RowHeights(1), std::max(normal, 3 * 13 + 8));
  EXPECT_EQ(t.grid.RowHeights(2), t.grid.RowHeights(1));
  produto.SetContentFormat("");
  t.grid.BeginLayout();
  t.grid.EndLayout();
  EXPECT_EQ(t.grid.RowHeights(1), normal);
}

TEST(GridImageCache, KeepsTheMostRecentlyUsedAndMissingPictures) {
  TGridImageCache cache;
  IntfPtr<IImage> image;
  cache.Add("a", {}, 3);
  cache.Add("b", {}, 3);
  cache.Add("c", {}, 3);
  EXPECT_TRUE(cache.Find("a", image));  // a moves to the front
  EXPECT_FALSE(image) << "cached as missing";
  cache.Add("d", {}, 3);
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_FALSE(cache.Find("b", image)) << "the least recently used went";
  EXPECT_TRUE(cache.Find("a", image));
  cache.Add("a", {}, 3);
  EXPECT_EQ(cache.Count(), 3u) << "a key is kept once";
}

TEST(ProgressPicture, FourNamesInTurnAndDrawingsThatDiffer) {
  EXPECT_EQ(ProgressPictureName(0), "prog1");
  EXPECT_EQ(ProgressPictureName(5), "prog2");
  EXPECT_EQ(ProgressPictureName(7), "prog4");
  std::vector<std::vector<std::string>> drawings;
  for (int n = 1; n <= 4; ++n) {
    TRecordingDC dc;
    DrawProgressPicture(dc, 0, 0, n);
    drawings.push_back(dc.Calls());
  }
  for (int n = 1; n < 4; ++n) EXPECT_NE(drawings[size_t(n)], drawings[0]);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST(MemoEdit, DropsBelowTheCellOrAboveItAndLeftOfItNearTheScreensEdges) {
  struct TCase {
    TRect Cell;
    TPoint At;
  };
  // An editor of 200 x 150 on a screen of 1280 x 800.
  const TCase cases[] = {
      {{100, 100, 180, 120}, {100, 120}},
      {{100, 700, 180, 720}, {100, 550}},
      {{1200, 100, 1260, 120}, {1060, 120}},
      {{1200, 700, 1260, 720}, {1060, 550}},
      {{100, 630, 180, 650}, {100, 650}},  // just fits below
  };
  for (const TCase& c : cases) EXPECT_EQ(MemoEditPosition(c.Cell, 200, 150, 1280, 800), c.At) << c.Cell.Left << "," << c.Cell.Top;
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// Scrolled right, with and without the indicator's fixed column, the grid
// paints the title and rows of the columns that show; the empty columns
// below the last row do not cover them.
TEST(DBGridExPaint, AScrolledGridPaintsTheColumnsThatShow) {
  for (const bool indicator : {true, false}) {
    SCOPED_TRACE(indicator);
    test::TGridOverSales<TDBGridEx> t(3);
    if (indicator) t.grid.SetOptions(test::kIndicatorGridOptions);
    t.grid.SetBounds(0, 0, 120, 200);
    t.Bind();
    t.grid.SetLeftCol(t.grid.DataToRawColumn(1));
    TCairoDC dc(t.grid.Width(), t.grid.Height());
    t.grid.PaintTo(dc, 0, 0);
    const TRect title = t.grid.CellRect(t.grid.LeftCol(), 0);
    EXPECT_EQ(dc.GetPixel(title.Left + 5, title.Top + 2), ColorToRGB(clBtnFace)) << "the title";
    const TRect below = t.grid.CellRect(t.grid.LeftCol(), 3);
    EXPECT_EQ(dc.GetPixel(below.Left + 5, below.Bottom + 5), ColorToRGB(clWindow)) << "below the last row";
  }
}

// The columns run on below the last row as empty cells: a check-box column
// draws no box where there is no record.
TEST(DBGridExPaint, BelowTheLastRowACheckBoxColumnIsEmpty) {
  auto rs = test::Table({{"MARCADO", 'B'}, {"NOME", 'A', 20}}, {{Variant(true), Variant(std::string("Arroz"))}});
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  test::TExGridOverSales<> t(std::move(rs));
  t.grid.SetBounds(0, 0, 200, 200);
  t.Bind();
  TCairoDC dc(t.grid.Width(), t.grid.Height());
  t.grid.PaintTo(dc, 0, 0);
  const TRect row = t.grid.CellRect(t.grid.DataToRawColumn(0), 1);
  int32_t others = 0;
  for (int32_t y = row.Bottom + 1; y < row.Bottom + 60; ++y)
    for (int32_t x = row.Left + 1; x < row.Right - 2; ++x) others += dc.GetPixel(x, y) != ColorToRGB(clWindow);
  EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace kuv
