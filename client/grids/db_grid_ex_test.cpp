/*
 * Exercises the grid through a bench that binds it to a table, by default one of sales, then
 * drives it with clicks, keys, menu items or direct calls. Results are read back from painted
 * pixels, footer texts, sort entries, checked rows and the messages that arrive. Settings that
 * binding has to see, such as a totals handler, a mask or an edit condition, are made before Bind.
 * Mouse points rest on a fixed layout: titles down to y 23, then rows of 24, with the indicator
 * left of x 20.
 */
#include "client/grids/db_grid_ex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/popup_menu.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/clipboard.h"
#include "platform/text/cp1252.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "server/common/defs/interface_defs_source.h"

namespace kuv {
namespace {

using ExBench = test::TExGridOverSales<TDBGridEx>;

// The grid is never bound, so these values come from construction alone.
// SetCanSaveColumnsOrder(true) is what brings up the save item, hidden until then.
TEST(DBGridEx, ANewGridIsWhiteWithTheBlendedFooterAndHiddenLayoutItems) {
  TDBGridEx grid;
  EXPECT_EQ(grid.Color(), clWhite);
  EXPECT_EQ(grid.FooterColor(), BlendColors(RGB(251, 249, 217), clBtnFace, 80));
  EXPECT_EQ(grid.DrawMemo, TgedmMemo::gedmYes);
  EXPECT_FALSE(grid.SaveColumnsItem().Visible);
  grid.SetCanSaveColumnsOrder(true);
  EXPECT_TRUE(grid.SaveColumnsItem().Visible);
  EXPECT_TRUE(grid.RevertColumnsItem().Visible);
  grid.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(grid.BorderWidth(), 0);
  grid.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(grid.BorderWidth(), 1);
}

// SetOptions translates the grid's own options into the base class's, and some base flags are
// implied: the set with multi-select and editing also brings dgIndicator and dgTabs. A later set
// replaces the former one, so those flags must vanish again.
TEST(DBGridEx, ItsOptionsSetTheBaseGridsOptions) {
  TDBGridEx grid;
  using O = TDBGridExOption;
  EXPECT_EQ(grid.Options(), kDBGridExDefaultOptions);
  EXPECT_EQ(grid.TCustomHLGrid::Options() & (dgIndicator | dgEditing | dgTitles | dgFooter | dgColumnResize),
            dgTitles | dgFooter);
  grid.SetOptions(Opt(O::dgeMultiSelect) | Opt(O::dgeEditing) | Opt(O::dgeFooter) | Opt(O::dgeColSizing));
  THLGridOptions base = grid.TCustomHLGrid::Options();
  EXPECT_EQ(base & (dgIndicator | dgMultiSelect | dgEditing | dgTabs | dgFooter | dgColumnResize),
            dgIndicator | dgMultiSelect | dgEditing | dgTabs | dgFooter | dgColumnResize);
  EXPECT_FALSE(base & dgTitles);
  EXPECT_EQ(grid.FooterRows(), 1);
  grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeRowSelect));
  base = grid.TCustomHLGrid::Options();
  EXPECT_EQ(base & (dgIndicator | dgEditing | dgTitles | dgRowSelect | dgFooter), dgTitles | dgRowSelect);
}

// The grid painted on a cairo surface, to read its pixels.
std::unique_ptr<TCairoDC> PaintedPixels(TDBGridEx& grid) {
  // The surface has the grid's size and the grid is painted at its origin, so pixel (x, y) is the
  // grid's own point (x, y).
  auto dc = std::make_unique<TCairoDC>(grid.Width(), grid.Height());
  grid.PaintTo(*dc, 0, 0);
  return dc;
}

// The effects reach the painter as the cells' colours; the grid raises beveled cells.
TEST(DBGridEx, RowsAlternateTheirColoursAndSelectedCellsTakeTheSelectionEffect) {
  ExBench t;
  t.Bind();  // the current cell: record 1, VENDA
  const TColor odd = RGB(250, 250, 210), even = RGB(210, 230, 250), chosen = RGB(0, 0, 128), ink = RGB(255, 255, 0);
  t.grid.RowsEffect().SetActive(true);
  t.grid.RowsEffect().SetOddColor(odd);
  t.grid.RowsEffect().SetEvenColor(even);
  t.grid.SelectionEffect().SetColor(chosen);
  t.grid.SelectionEffect().SetFontColor(ink);
  t.grid.Columns().Items(2).SetColor(RGB(255, 0, 0));  // a colour of its own stays
  // Record 3 is selected and the view then returns to record 1, so the focused cell and the
  // selected record lie on different rows.
  t.view.SetRecNo(3);
  t.grid.SelectedRows().SetCurrentRowSelected(true);
  t.view.SetRecNo(1);
  // Data cells of 24 from y 23: VENDA from x 20, PRODUTO from 84, VALOR from 208;
  // the points lie clear of the texts (numbers right-aligned, names left-aligned).
  auto dc = PaintedPixels(t.grid);
  // Rows span y 23 to 46, 47 to 70 and 71 to 94, so 30, 55 and 80 read records 1, 2 and 3. Record
  // 1 is current, yet its PRODUTO cell keeps the odd colour: focus colours one cell, not the row.
  EXPECT_EQ(dc->GetPixel(200, 30), odd);
  EXPECT_EQ(dc->GetPixel(200, 55), even);
  EXPECT_EQ(dc->GetPixel(212, 55), RGB(255, 0, 0));
  EXPECT_EQ(dc->GetPixel(25, 35), chosen);   // the focused cell
  EXPECT_EQ(dc->GetPixel(200, 80), chosen);  // the selected record
  bool inked = false;  // "Produto 3" in the selection's font colour
  // Scans for one pixel near yellow instead of testing a fixed point, which would depend on the
  // exact glyph shapes. The background (0, 0, 128) cannot meet these thresholds.
  for (int32_t x = 86; x < 150 && !inked; ++x)
    for (int32_t y = 73; y < 93 && !inked; ++y) {
      const TColor c = dc->GetPixel(x, y);
      inked = GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 100;
    }
  EXPECT_TRUE(inked);

  // Beveled: raised edges, light on top, shadow at the bottom, the selection colour within.
  t.grid.SelectionEffect().SetBeveled(true);
  dc = PaintedPixels(t.grid);
  // The first and last pixel lines of the third row: 23 + 2 x 24 = 71 and 71 + 23 = 94.
  EXPECT_EQ(dc->GetPixel(150, 71), ColorToRGB(clWhite));
  EXPECT_EQ(dc->GetPixel(150, 94), ColorToRGB(clBtnShadow));
  EXPECT_EQ(dc->GetPixel(200, 80), chosen);
  t.grid.RowsEffect().SetActive(false);
  EXPECT_EQ(PaintedPixels(t.grid)->GetPixel(200, 55), ColorToRGB(clWindow));
}

// Set during static initialisation, ahead of the tests, so that no text is drawn earlier with
// other fonts; the picture comparison depends on it.
const bool g_dbGridExFontsPinned = test::PinTestFonts();

// Both effects and the footer, over ten sales.
TEST(DBGridEx, ItsSampleMatchesItsPicture) {
  ASSERT_TRUE(g_dbGridExFontsPinned);
  test::ExpectSamplePictures(DBGridSamples());
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {


std::vector<std::string> Footers(TDBGridEx& grid) {
  std::vector<std::string> texts;
  for (int32_t c = 0; c < grid.Columns().Count(); ++c) texts.push_back(grid.Columns().Items(c).FooterText());
  return texts;
}

// Searches the top-level items for the exact caption and yields null when none has it. Callers use
// the result at once, so a caption changed in the grid must change in the tests too.
TMenuItem* ItemByCaption(TDBGridEx& grid, const std::string& caption) {
  for (int32_t i = 0; i < grid.PopupMenu().Count(); ++i)
    if (grid.PopupMenu().Items(i)->Caption == caption) return grid.PopupMenu().Items(i);
  return nullptr;
}

TEST(DBGridExTotals, NumericFootersSumAtOnceUpToTheLimitAndWaitForTheMenuAboveIt) {
  // VENDA counts 1..n, VALOR is 1.5 x VENDA stored without decimals; the text column has no sum.
  struct TCase {
    int32_t Rows;
    std::vector<std::string> Before, After;
  };
  // Before is read right after Bind, After once the menu item is clicked. VENDA sums to n(n + 1) /
  // 2: 10 rows give 55, and 1.5 x 55 = 82.5 shows as 83. 1500 and 1501 rows stand on either side
  // of the limit.
  const TCase cases[] = {
      {10, {"55", "", "83"}, {"55", "", "83"}},
      {1500, {"1125750", "", "1688625"}, {"1125750", "", "1688625"}},
      {1501, {"", "", ""}, {"1127251", "", "1690877"}},
  };
  for (const TCase& c : cases) {
    ExBench t(c.Rows);
    t.Bind();
    EXPECT_EQ(Footers(t.grid), c.Before) << c.Rows;
    // Above the limit the sums are zero but the footers stay empty, so a total not yet calculated
    // does not read as 0.
    if (c.Rows > kTotalsRecordLimit) {
      EXPECT_EQ(t.grid.Totals, (std::vector<double>{0, 0, 0}));
    }
    t.view.SetRecNo(4);
    ItemByCaption(t.grid, "Calcular Totais")->Click();
    EXPECT_EQ(Footers(t.grid), c.After) << c.Rows;
    EXPECT_EQ(t.Venda(), 4) << "the current record stays";
    // A change of layout keeps what was summed.
    t.grid.BeginLayout();
    t.grid.EndLayout();
    EXPECT_EQ(Footers(t.grid), c.After) << c.Rows;
  }
}

// The handler answers through include for the record it is given. Of 1 to 6 it keeps 2, 4 and 6,
// so VENDA gives 12 and VALOR 1.5 x 12 = 18. It is set before Bind because the sums are taken
// there.
TEST(DBGridExTotals, TheHandlerLeavesRecordsOutOfTheSums) {
  ExBench t(6);
  t.grid.OnCalcTotals = [](TDBGridEx&, TkuvRecordset& data, bool& include) {
    include = data.GetValue("VENDA").ToInt() % 2 == 0;
  };
  t.Bind();
  EXPECT_EQ(Footers(t.grid), (std::vector<std::string>{"12", "", "18"}));
}

// Calls TotalText directly, without a grid. With no format, a numeric sum takes a short form (1/3
// gives four decimals), while a currency sum has two decimals even for zero and its minus before
// the symbol.
TEST(DBGridExTotals, SumTextsInTheReadersSeparators) {
  struct TCase {
    const char* Locale;
    char Type;
    double Sum;
    std::string Format;
    std::string Text;
  };
  const TCase cases[] = {
      {"C", 'N', 55, "", "55"},
      {"C", 'N', 82.5, "", "82.5"},
      {"C", 'N', 1.0 / 3, "", "0.3333"},
      {"C", 'N', -2.25, "", "-2.25"},
      {"C", 'N', 1090.56, "#,##0.00", "1,090.56"},
      {"C", 'M', 1234.5, "", "R$ 1,234.50"},
      {"C", 'M', -2, "", "-R$ 2.00"},
      {"C", 'M', 0, "", "R$ 0.00"},
      {"pt_BR", 'N', 55, "", "55"},
      {"pt_BR", 'N', 1.0 / 3, "", "0,3333"},
      {"pt_BR", 'N', -2.25, "", "-2,25"},
      {"pt_BR", 'N', 1090.56, "#,##0.00", "1.090,56"},
      {"pt_BR", 'M', 1234.5, "", "R$ 1.234,50"},
      {"pt_BR", 'M', -1234567.5, "", "-R$ 1.234.567,50"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TotalText(c.Type, c.Sum, *LocaleSeparators(c.Locale), c.Format), c.Text) << c.Locale << " " << c.Sum;
}

// The null SALDO adds nothing: 1000.25 + 250.5 = 1250.75. No mask is set, so the symbol and the
// two decimals come from type 'M'.
TEST(DBGridExTotals, CurrencyFieldsSumInTheCurrencyFormat) {
  auto rs = test::Table({{"CLIENTE", 'A', 10}, {"SALDO", 'M', 15}},
                        {{Variant("a"), Variant(1000.25)}, {Variant("b"), Variant(250.5)}, {Variant("c"), Variant()}});
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;
  test::TExGridOverSales<TDBGridEx> t(std::move(rs));
  t.Bind();
  EXPECT_EQ(Footers(t.grid), (std::vector<std::string>{"", "R$ 1,250.75"}));
}

TEST(DBGridExTotals, ANumericFooterFollowsItsColumnsDisplayFormat) {
  auto rs = test::Table({{"CLIENTE", 'A', 10}, {"VALOR", 'N', 15}},
                        {{Variant("a"), Variant(1000)}, {Variant("b"), Variant(250)}});
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;
  // The mask turns the whole sum 1250 into "1,250.00"; without it the footer would have no
  // decimals.
  rs->FieldDef(1).Mask = "#,##0.00";
  test::TExGridOverSales<TDBGridEx> t(std::move(rs));
  t.Bind();
  EXPECT_EQ(Footers(t.grid), (std::vector<std::string>{"", "1,250.00"}));
}

// Footers read in the reader's separators, by the column's display format or
// in their shortest form; the record keeps ".".
TEST(DBGridExTotals, FootersShowTheReadersSeparators) {
  const struct {
    const char* Locale;
    std::vector<std::string> Footers;
  } cases[] = {
      {"pt_BR", {"", "1.250,75", "55,8"}},
      {"C", {"", "1,250.75", "55.8"}},
  };
  for (const auto& c : cases) {
    // Has to cover both Bind and the reading of the footers; it ends with the iteration, so each
    // case runs under its own locale.
    TDisplayLocaleScope locale(c.Locale);
    auto rs = test::Table({{"CLIENTE", 'A', 10}, {"VALOR", 'N', 15, 2}, {"PRECO", 'N', 15, 1}},
                          {{Variant("a"), Variant(1000.25), Variant(27.9)}, {Variant("b"), Variant(250.5), Variant(27.9)}});
    for (int32_t i = 0; i < 3; ++i) rs->FieldDef(i).Flags = 0x01;
    rs->FieldDef(1).Mask = "#,##0.00";
    test::TExGridOverSales<TDBGridEx> t(std::move(rs));
    t.Bind();
    EXPECT_EQ(Footers(t.grid), c.Footers) << c.Locale;
    EXPECT_EQ(t.view.FieldByName("PRECO").AsString(), "27.9") << "the field's own text";
  }
}

// Follows VENDA through ascending, descending and removal. PRODUTO joins as the second key and
// becomes the first once VENDA's third click takes its entry out.
TEST(DBGridExSort, TitleClicksCycleEachFieldAndAppendNewKeys) {
  ExBench t;
  t.Bind();
  // Titles from y 0 to 23; VENDA from x 20 and PRODUTO from 84.
  const TPoint venda{40, 10}, produto{100, 10};
  using Entries = std::vector<std::string>;
  MouseClick(t.form, venda);
  EXPECT_EQ(t.grid.SortFields, Entries{"VENDA"});
  MouseClick(t.form, venda);
  EXPECT_EQ(t.grid.SortFields, Entries{"VENDA desc"});
  // The first record shows whether the sort reached the view and not just the list: VENDA runs
  // from 1 to 10.
  t.view.First();
  EXPECT_EQ(t.Venda(), 10) << "the view is sorted descending";
  MouseClick(t.form, produto);
  EXPECT_EQ(t.grid.SortFields, (Entries{"VENDA desc", "PRODUTO"}));
  MouseClick(t.form, venda);
  EXPECT_EQ(t.grid.SortFields, Entries{"PRODUTO"});
  // Ascending again for a field sorted ascending changes nothing; descending replaces it in place.
  t.grid.SetColumnSort("VENDA", false);
  t.grid.SetColumnSort("PRODUTO", false);
  EXPECT_EQ(t.grid.SortFields, (Entries{"PRODUTO", "VENDA"}));
  t.grid.SetColumnSort("PRODUTO", true);
  EXPECT_EQ(t.grid.SortFields, (Entries{"PRODUTO desc", "VENDA"}));
  // Moving VALOR's column keeps the entries in the visible order.
  t.grid.DropColumn(0, 2, true);
  // The drop puts VENDA to the right of VALOR, giving PRODUTO, VALOR, VENDA; the two keys already
  // follow that order.
  EXPECT_EQ(t.grid.SortFields, (Entries{"PRODUTO desc", "VENDA"}));
  t.grid.DropColumn(1, 0, false);
  EXPECT_EQ(t.grid.VisibleColumns()[0]->FieldName(), "VALOR");
}

TEST(DBGridExSort, ColumnsDropOnEitherHalfOfTheTarget) {
  struct TCase {
    int32_t Source, Target;
    bool Right;
    int32_t To;
  };
  // The result is the index once the source has been taken out. Dropping 0 on the right half of 2
  // means slot 3, less 1 for the gap column 0 leaves, so 2. Dropping 3 on the right half of 1 is
  // slot 2 and stays 2, as the gap lies behind it.
  const TCase cases[] = {{0, 2, false, 1}, {0, 2, true, 2}, {3, 1, false, 1}, {3, 1, true, 2},
                         {0, 0, false, 0}, {1, 0, false, 0}, {2, 2, true, 2}};
  for (const TCase& c : cases)
    EXPECT_EQ(DroppedColumnIndex(c.Source, c.Target, c.Right), c.To) << c.Source << "->" << c.Target << c.Right;
}

TEST(DBGridExChecks, TheIndicatorTitleChecksEveryRecordAndARowClickTogglesOne) {
  ExBench t(5);
  t.Bind();
  int32_t changes = 0;
  t.grid.OnChangedRowCheck = [&](TDBGridEx&) { ++changes; };
  t.view.SetRecNo(3);
  // This point is in the indicator's title. The first click checks all five records; the second
  // finds all of them checked and clears them.
  MouseClick(t.form, {10, 10});
  EXPECT_EQ(t.grid.SelectedRows().Count(), 5);
  EXPECT_TRUE(t.grid.AllChecked());
  EXPECT_EQ(t.Venda(), 3) << "the current record stays";
  MouseClick(t.form, {10, 10});
  EXPECT_EQ(t.grid.SelectedRows().Count(), 0);
  // Data rows of 24 from y 23: the second row.
  MouseClick(t.form, {10, 23 + 24 + 5});
  EXPECT_EQ(t.Venda(), 2);
  EXPECT_TRUE(t.grid.SelectedRows().CurrentRowSelected());
  EXPECT_FALSE(t.grid.AllChecked());
  // One notice per click, not per record: check all, clear all, check one.
  EXPECT_EQ(changes, 3);
}

TEST(DBGridExChecks, CheckingAGroupRowChecksItsDetailsUpToTheNextGroup) {
  ExBench t(4);
  t.Bind();
  // Each product is a group of its own: each group row, then its one sale.
  t.grid.GroupFields = {"PRODUTO"};
  t.view.Close();  // as the grid groups: the view's fields follow the tree
  // Four products with one sale each make eight rows, group rows and details taking turns. The
  // click at y 28 hits the first group row, and checking stops at row 3, the next group.
  t.view.GroupTree({"PRODUTO"}, 0);
  t.view.First();
  ASSERT_FALSE(t.view.FieldByName("_level").IsNull());
  MouseClick(t.form, {10, 23 + 5});
  t.view.First();
  std::vector<bool> checked;
  for (; !t.view.Eof(); t.view.Next()) checked.push_back(t.grid.SelectedRows().CurrentRowSelected());
  EXPECT_EQ(checked, (std::vector<bool>{true, true, false, false, false, false, false, false}));
}

TEST(DBGridExMenu, NineItemsAndAColumnsSubmenuOrAConfigureItemForParameterSchemas) {
  ExBench t;
  t.Bind();
  std::vector<std::string> captions;
  for (int32_t i = 0; i < t.grid.PopupMenu().Count(); ++i) captions.push_back(t.grid.PopupMenu().Items(i)->Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Colunas", "-", "Exportar Excel", "-",
                                                std::string("Salvar Padrão de Usuário"_w),
                                                std::string("Configurações Avançadas"_w), "Reverter ao Original", "-",
                                                "Calcular Totais"}));
  // MenuItem takes the position in the list above, separators included: 4 is the user default, 5
  // the advanced settings. Inserting an item shifts these numbers.
  EXPECT_FALSE(t.grid.MenuItem(4).Visible);
  EXPECT_TRUE(t.grid.MenuItem(5).Visible);
  t.grid.SetAdvancedConfig(false);
  EXPECT_FALSE(t.grid.MenuItem(5).Visible);
  t.grid.PopupMenu().Popup(0, 0);
  TMenuItem& columns = t.grid.MenuItem(0);
  ASSERT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns.Items(1)->Name(), "item_1");
  EXPECT_EQ(columns.Items(1)->Caption, "Produto");
  EXPECT_TRUE(columns.Items(1)->Checked);
  columns.Items(1)->Click();
  EXPECT_FALSE(t.view.FieldByName("PRODUTO").Visible);
  EXPECT_EQ(t.grid.VisibleColumns().size(), 2u);

  auto params = std::make_unique<TkuvRecordset>();
  auto defs = std::make_unique<TKUVSymbolDefs>(kParameterKind);
  defs->AddSymbol("CLIENTE").SetDataType('A');
  params->SetFieldDefs(std::move(defs));
  TkuvMethodView paramView;
  // release() ends the unique_ptr's ownership, so this scope no longer frees the recordset.
  paramView.SetClientRecordset(params.release());
  t.source.SetDataSet(&paramView);
  paramView.Open();
  // Opened again after the data set was swapped: the item that listed three columns now has
  // another caption and no children.
  t.grid.PopupMenu().Popup(0, 0);
  EXPECT_EQ(columns.Caption, "Configurar");
  EXPECT_EQ(columns.Count(), 0);
}

// Records the layout operations the menu reaches through the virtual table.
class TLayoutGrid : public TDBGridEx {
 public:
  std::vector<std::string> Calls;
  void SaveUserLayout() override { Calls.push_back("save"); }
  void ShowAdvancedSettings() override { Calls.push_back("advanced"); }
  void RevertLayout() override { Calls.push_back("revert"); }
  void ApplyCustomization() override {
    // Recorded before the throw, so that a failing call still shows in Calls.
    Calls.push_back("apply");
    if (Fail) throw Exception("layout");
  }
  bool Fail = false;
};

TEST(DBGridExMenu, LayoutItemsReachTheDescendantsOperations) {
  TLayoutGrid grid;
  for (int32_t i : {4, 5, 6}) grid.MenuItem(i).Click();
  EXPECT_EQ(grid.Calls, (std::vector<std::string>{"save", "advanced", "revert"}));
}

TEST(DBGridExRefresh, APassThroughViewIsCustomizedAndItsHandlerComesBackAlsoAfterAFailure) {
  test::TSalesInterfaces interfaces;
  test::TExGridOverSales<TLayoutGrid> t;
  t.Bind();
  int32_t refreshes = 0;
  t.view.OnRefreshDone = [&](TkuvCustomMethodView& view) {
    ++refreshes;
    EXPECT_FALSE(view.OnRefreshDone == nullptr);
  };
  // Drops whatever binding recorded, so the empty list below speaks of ViewRefreshDone alone.
  t.grid.Calls.clear();
  t.grid.ViewRefreshDone();
  EXPECT_TRUE(t.grid.Calls.empty()) << "not a pass-through view";
  t.view.SetTransaction("kuvsystem.direct.PassThrough");
  t.grid.Fail = true;
  EXPECT_THROW(t.grid.ViewRefreshDone(), Exception);
  EXPECT_EQ(t.grid.Calls, std::vector<std::string>{"apply"});
  // The handler must be in place although ApplyCustomization threw. Calling it brings the count to
  // 1, which shows that it is the same handler and that ViewRefreshDone had not run it.
  ASSERT_TRUE(t.view.OnRefreshDone);
  t.view.OnRefreshDone(t.view);
  EXPECT_EQ(refreshes, 1);
}

TEST(DBGridExEditing, AFieldsEditConditionDecidesTheEditorPerRow) {
  ExBench t;
  // The condition sits on the second column but reads VENDA of the current record: 2 > 2 is false,
  // so record 2 opens no editor, while 3 > 2 lets record 3 open one.
  t.view.ResultSymbolDef(1).EnabledExpression = "VENDA > 2";
  t.Bind();
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeEditing));
  t.grid.SetSelectedIndex(1);
  t.view.SetRecNo(2);
  t.grid.ShowEditor();
  EXPECT_FALSE(t.grid.EditorMode());
  t.view.SetRecNo(3);
  t.grid.ShowEditor();
  EXPECT_TRUE(t.grid.EditorMode());
}

TEST(DBGridExEditing, ABooleanCellTogglesOnASpaceOrAPressAndNeverShowsTheEditor) {
  auto rs = test::Table({{"NOME", 'A', 10}, {"ATIVO", 'B', 1}}, {{Variant("a"), Variant(true)}});
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;
  test::TExGridOverSales<TDBGridEx> t(std::move(rs));
  t.Bind();
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeEditing));
  t.grid.SetSelectedIndex(1);
  TField& ativo = t.view.FieldByName("ATIVO");
  // The value goes from true to false on the space, stays false on 'x' and returns to true with
  // the press on the cell.
  TypeChar(t.form, ' ');
  EXPECT_FALSE(ativo.AsBoolean());
  EXPECT_FALSE(t.grid.EditorMode());
  TypeChar(t.form, 'x');
  EXPECT_FALSE(ativo.AsBoolean());
  EXPECT_FALSE(t.grid.EditorMode());
  // The current cell: ATIVO of the first row (x from 84, y from 23).
  const TRect cell = t.grid.CellRect(t.grid.Col(), t.grid.Row());
  MouseClick(t.form, {cell.Left + 5, cell.Top + 5});
  EXPECT_TRUE(ativo.AsBoolean());
  EXPECT_FALSE(t.grid.EditorMode());
}

TEST(DBGridExKeys, CtrlCCopiesTheCurrentCellsText) {
  ExBench t;
  t.Bind();
  t.grid.SetSelectedIndex(1);
  t.view.SetRecNo(3);
  KeyDown(t.form, 'C', ssCtrl);
  TClipboard& clipboard = TClipboard::Instance();
  ASSERT_TRUE(clipboard.Open(&t));
  // Expected, not asserted, so that a mismatch still reaches Close and the clipboard is not left
  // open.
  EXPECT_EQ(clipboard.GetText(&t), "Produto 3");
  clipboard.Close(&t);
}

TEST(DBGridExRedraw, NothingIsPaintedWhileTheLockIsHeld) {
  ExBench t;
  t.Bind();
  // The lock is counted: two begins need two ends, so the first EndRedraw does not yet release
  // painting.
  t.grid.BeginRedraw();
  t.grid.BeginRedraw();
  EXPECT_TRUE(t.Paint().empty());
  t.grid.EndRedraw();
  EXPECT_TRUE(t.Paint().empty());
  t.grid.EndRedraw();
  EXPECT_FALSE(t.Paint().empty());
  EXPECT_FALSE(t.grid.NeedsPaint()) << "the last end painted the window";
}

// Sees the grid's private messages.
class TMessageGrid : public TDBGridEx {
 public:
  std::vector<std::pair<uint32_t, uintptr_t>> Seen;

 protected:
  // Notes the message, then hands it on, so the grid still handles it. WParam is enough, as it
  // carries both indexes.
  void WndProc(TMessage& message) override {
    if (message.Msg == kMsgGridColChanged || message.Msg == kMsgGridRowChanged)
      Seen.emplace_back(message.Msg, message.WParam);
    TDBGridEx::WndProc(message);
  }
};

TEST(DBGridExMessages, AMoveToAnotherCellPostsTheNewAndOldIndexes) {
  test::TExGridOverSales<TMessageGrid> t;
  t.Bind();
  // The notices are posted, so they arrive only when the queue is run. Running it here and
  // clearing Seen keeps those from binding out of the result.
  ProcessMessages();
  t.grid.Seen.clear();
  KeyDown(t.form, VK_RIGHT);
  KeyDown(t.form, VK_DOWN);
  // WParam holds the new index in the high word and the old one in the low word: a step from 1 to
  // 2 gives 2 x 65536 + 1 = 131073.
  ProcessMessages();
  // The grid's columns count the indicator; rows the title.
  EXPECT_EQ(t.grid.Seen, (std::vector<std::pair<uint32_t, uintptr_t>>{{kMsgGridColChanged, (2u << 16) | 1u},
                                                                     {kMsgGridRowChanged, (2u << 16) | 1u}}));
}

}  // namespace
}  // namespace kuv
