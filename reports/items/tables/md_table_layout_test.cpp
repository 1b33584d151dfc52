/*
 * Checks the table layout through its public methods: tables are filled by FillTable with a number
 * of cols, rows, data and data cols items, changed, and then read back as counts, sizes, styles or
 * painted output. The first tests cover the total rules and the styles, the middle ones sizes and
 * breaks, the later ones what is drawn and the page's data context. Expected sizes rest on the
 * default item size of 120 by 18 and on a minimum row height of 20. Painting is judged by the
 * texts and line calls it records, not by pixels.
 */
#include "reports/items/tables/md_table_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/text/cp1252.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/items/tables/md_table_test_support.h"
#include "reports/model/md_page_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::FillTable;
using Testing::PaintedTexts;
using Testing::TTableHolder;

// One table to build, from Cols to SecondColTotals, and the answers expected of it, from
// HeaderRows on.
struct RulesCase {
  const char* Name;
  int32_t Cols, Rows, Data, DataCols;
  TMeasuresAxe Axe;
  TShowTotals Totals;
  TMDShowTotalType SecondColTotals;
  int32_t HeaderRows, MeasureRows, TotalRows;
  bool TotalAt0, TotalAt1;  // ShowsTotalAt(cols, 0 / 1)
};

// The total rows are the totalled cols items times the measure rows. For "measures down" the
// second of three cols items is hidden, so 2 items times 3 measures give 6; for "measures across"
// the 3 items need one row each. Measures across also add a header row for their captions, hence 3
// instead of 2.
TEST(TableLayout, TotalRulesAndRowCounts) {
  const RulesCase cases[] = {
      // A list table totals its first cols item only (sttAuto).
      {"list", 2, 0, 1, 0, maRows, stBoth, sttAuto, 1, 1, 1, true, false},
      {"list, second shown", 2, 0, 1, 0, maRows, stBoth, sttShow, 1, 1, 2, true, false},
      {"list without data", 2, 0, 0, 0, maRows, stBoth, sttAuto, 1, 1, 0, true, false},
      {"list, column totals only", 2, 0, 1, 0, maRows, stCols, sttAuto, 1, 1, 0, true, false},
      // A cross table totals every cols item not hidden, once per measure
      // when the measures go down.
      {"measures down", 3, 2, 3, 0, maRows, stBoth, sttHide, 2, 3, 6, true, false},
      {"measures across", 3, 2, 3, 1, maCols, stRows, sttAuto, 3, 1, 3, true, true},
      {"no totals", 3, 2, 3, 0, maRows, stNone, sttAuto, 2, 3, 0, true, true},
      {"empty", 0, 0, 0, 0, maRows, stBoth, sttAuto, 0, 0, 0, false, false},
  };
  for (const RulesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableHolder table;
    FillTable(*table, c.Cols, c.Rows, c.Data, c.DataCols);
    table->SetMeasuresAxe(c.Axe);
    table->SetShowTotals(c.Totals);
    // With a single cols item there is no second one to set, so the value is left out there.
    if (c.Cols > 1) table->GetAreaList(acCols).Item(1)->SetShowTotals(c.SecondColTotals);
    EXPECT_EQ(table->GetRowHeaderCount(), c.HeaderRows);
    EXPECT_EQ(table->GetMeasureRowCount(), c.MeasureRows);
    EXPECT_EQ(table->GetTotalRowCount(), c.TotalRows);
    EXPECT_EQ(table->ShowsTotalAt(acCols, 0), c.TotalAt0);
    EXPECT_EQ(table->ShowsTotalAt(acCols, 1), c.TotalAt1);
    // These three hold in all the cases, the empty one included, so ShowsTotal has to accept an
    // index for which the area has no item.
    EXPECT_EQ(table->ShowsTotal(acRows, 0), true);
    EXPECT_EQ(table->ShowsTotal(acRows, 1), false);
    EXPECT_EQ(table->ShowsTotal(acData, 0), false);
  }
}

// ShowsTotal and ShowsTotalAt differ on purpose here: the designer offers a total row even for a
// lone cols item, while the other answer is no. The three rows are header, data and total, and the
// total row is of kind 2.
TEST(TableLayout, TheOnlyColsItemTotalsInTheDesignerButNotForTheQuery) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  EXPECT_TRUE(table->ShowsTotal(acCols, 0));
  EXPECT_FALSE(table->ShowsTotalAt(acCols, 0));
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->GetCellInfo(0, 2, 0).Kind, 2);
}

TEST(TableLayout, AreasAndBandsOutOfRangeRaise) {
  TTableHolder table;
  // The codes lie on both sides of the supported ones. ADD_FAILURE records the failure without
  // throwing, so the loop goes on to the next code.
  for (int32_t code : {0, 1, 6, -1}) {
    try {
      table->GetAreaList(code);
      ADD_FAILURE() << code;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Area not supported");
    }
  }
  EXPECT_EQ(table->GetAreaList(acDataCols).Code(), acDataCols);
  // The cast turns the list's address into that of its interface base, so that both sides compare
  // as the same pointer type.
  EXPECT_EQ(table->GetDataItemList(2).get(), static_cast<IMDDataItemList*>(&table->GetAreaList(acData)));
  EXPECT_THROW(table->GetBandBorderStyle(3), Exception);
  EXPECT_THROW(table->AddItem("x", "", 7, -1), Exception);
}

// The tints move each channel towards 255 by the given percentage and drop the fraction. Navy (0,
// 0, 128) by 40 gives 0 + 102 = 102 for red and green and 128 + 50.8, so 178, for blue.
TEST(TableLayout, StylesStartWithTheirNamesAndColours) {
  struct StyleCase {
    TMDTableStyle Index;
    const char* Name;
    TColor Background, FontColor;
  };
  TTableHolder table;
  // The data style takes the table's own colour, so the expected value is read from the table and
  // not written down.
  const TColor data = table->Color();
  const StyleCase cases[] = {
      {tsColsCap, "Cab. Colunas", RGB(102, 102, 178), clWhite}, {tsCols, "Colunas", RGB(229, 229, 242), clWindowText},
      {tsRowsCap, "Cab. Linhas", RGB(102, 102, 178), clWhite},  {tsRows, "Linhas", clWhite, clWindowText},
      {tsDataCap, "Cab. Dados", RGB(153, 153, 204), clWindowText}, {tsData, "Dados", data, clWindowText},
      {tsTotalCap, "Cab. Totais", RGB(102, 102, 178), clWindowText},
      {tsTotal, "Totais", RGB(255, 255, 229), clWindowText},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMDTextStyle& style = table->Style(c.Index);
    // Also proves that the copy from the data style leaves the name alone, because CreateStyles
    // sets the name before it calls Assign.
    EXPECT_EQ(style.GetName(), c.Name);
    EXPECT_EQ(style.GetBkColor(), c.Background);
    EXPECT_EQ(style.GetFontColor(), c.FontColor);
    EXPECT_EQ(style.GetFontName(), "Tahoma");
    EXPECT_EQ(style.GetFontSize(), 8);
  }
  // The odd rows' style is a new one: nothing set.
  TMDTextStyle& odd = table->Style(tsOddRows);
  EXPECT_EQ(odd.GetName(), std::string("Linhas Ímpares"_w));
  EXPECT_EQ(odd.GetBkColor(), clNone);
  EXPECT_EQ(odd.GetFontName(), "");
  EXPECT_EQ(table->GetBandBorderStyle(tbHeader).GetName(), std::string("Cabeçalho"_w));
  EXPECT_EQ(table->GetBandBorderStyle(tbData).GetName(), "Linhas");
  EXPECT_EQ(table->GetBandBorderStyle(tbFooter).GetName(), "Totais");
  EXPECT_EQ(table->Title().Style().GetBkColor(), RGB(102, 102, 178));
  EXPECT_EQ(table->Title().GetAlignment(), taCenter);
  EXPECT_EQ(table->Title().Height, 24);
}

// In the list cases the area varies without effect: acData with kind 0 still gives tsRowsCap. In
// the matrix cases the part is looked at first, so part 6 gives tsTotalCap for a data cell of kind
// 0.
TEST(TableLayout, AreaStylesByLineOrByArea) {
  TTableHolder table;
  struct StyleForCase {
    TMDTableStyleMode Mode;
    int32_t Area, Kind;
    bool Odd;
    int32_t Part;
    TMDTableStyle Expected;
  };
  const StyleForCase cases[] = {
      {tsmList, acData, 0, false, 2, tsRowsCap}, {tsmList, acCols, 1, false, 2, tsRows},
      {tsmList, acCols, 1, true, 2, tsOddRows},  {tsmList, acData, 2, true, 3, tsTotal},
      {tsmList, acData, 5, false, 2, tsData},    {tsmMatrix, acData, 0, false, 6, tsTotalCap},
      {tsmMatrix, acCols, 2, false, 3, tsTotalCap}, {tsmMatrix, acRows, 2, false, 4, tsTotal},
      {tsmMatrix, acDataCols, 1, false, 5, tsTotal}, {tsmMatrix, acCols, 0, false, 1, tsColsCap},
      {tsmMatrix, acCols, 1, true, 2, tsCols},      {tsmMatrix, acRows, 0, false, 1, tsRowsCap},
      {tsmMatrix, acRows, 1, false, 2, tsRows},     {tsmMatrix, acData, 0, false, 1, tsDataCap},
      {tsmMatrix, acDataCols, 1, false, 2, tsData},
  };
  for (const StyleForCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode) + " area " + std::to_string(c.Area) + " part " + std::to_string(c.Part));
    table->SetStylesMode(c.Mode);
    // Addresses are compared, so the very style object of the table must come back, not an equal
    // copy.
    EXPECT_EQ(table->GetStyleFor(c.Area, c.Kind, c.Odd, c.Part), &table->Style(c.Expected));
  }
  // The title's cell does not depend on the mode; the table is still in matrix mode from the last
  // case.
  EXPECT_EQ(table->GetStyleFor(acNone, 0, false, 1), &table->Title().Style());
  EXPECT_EQ(table->GetStyleFor(acNone, 1, false, 2), nullptr);
}

// The styles are set one layer at a time, so each expectation shows which layer wins: the item's
// condition over the area, the odd rows over the plain rows, the item's total style on a total.
TEST(TableLayout, CellStyleStacksAreaItemAndConditionsIntoOneReusedStyle) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  TMDTableLayoutItem& item = *table->GetAreaList(acData).GetTableItem(0);
  item.Style().SetFontBold(vlTrue);
  item.TotalStyle().SetFontColor(clRed);
  auto* conditional = new TMDConditionalStyleAdapter(new TMDTextStyle(), true);
  conditional->Style().SetBkColor(clSilver);
  conditional->SetCondition("valor > 0");
  item.ConditionalStyles().Add(conditional);

  TMDTextStyle& plain = table->GetCellStyle(nullptr, acData, false, 0, 2, 1);
  // Both checks on plain must come before the next GetCellStyle call, which refills the same
  // object.
  EXPECT_EQ(plain.GetFontBold(), vlTrue);
  EXPECT_EQ(plain.GetBkColor(), clSilver);  // with no evaluator every condition holds
  // Answers no to the condition, so the silver background drops out and the area's colour shows
  // again. It also checks that the condition text arrives unchanged.
  const TMDConditionEvaluator never = [](const std::string& condition, const std::string&, const std::string&) {
    EXPECT_EQ(condition, "valor > 0");
    return Variant(false);
  };
  TMDTextStyle& odd = table->GetCellStyle(&never, acData, true, 0, 2, 1);
  EXPECT_EQ(&odd, &plain);
  // White comes from tsRows, which a data cell gets only in list mode; in matrix mode it would be
  // tsData.
  EXPECT_EQ(odd.GetBkColor(), clWhite);  // "Linhas", then the odd rows' (nothing set)
  table->Style(tsOddRows).SetBkColor(RGB(255, 255, 0));
  EXPECT_EQ(table->GetCellStyle(&never, acData, true, 0, 2, 1).GetBkColor(), RGB(255, 255, 0));
  // Part 3 is a total, so the item's total style applies and its red font wins over the one of
  // "Totais".
  EXPECT_EQ(table->GetCellStyle(nullptr, acData, false, 0, 3, 2).GetFontColor(), clRed);
  // The title belongs to no area, so the index is not used and -1 will do.
  EXPECT_EQ(table->GetCellStyle(nullptr, acNone, false, -1, 1, 0).GetBkColor(), RGB(102, 102, 178));
}

// Position -1 puts the item into an empty area, position 0 puts it before the existing one. The
// three columns are the two cols items and the measure.
TEST(TableLayout, AddedItemsTakeDefaultSizesAndMeasureInformation) {
  TTableHolder table;
  FillTable(*table, 1, 0, 0, 0);
  TMDTableLayoutItem& data = table->AddItem("sum(vendas.valor)", "Valor", acData, -1);
  TMDTableLayoutItem& first = table->AddItem("vendas.regiao", "", acCols, 0);
  EXPECT_EQ(table->GetAreaList(acCols).Item(0), &first);
  EXPECT_EQ(first.GetCaption(), "");
  EXPECT_EQ(data.GetCaption(), "Valor");
  for (int region = 0; region < kTableRegionCount; ++region) {
    EXPECT_EQ(data.RegionWidth(static_cast<TMDTableRegion>(region)), 120);
    EXPECT_EQ(data.RegionHeight(static_cast<TMDTableRegion>(region)), 18);
  }
  const TExprInfo info = data.GetExprInfo();
  EXPECT_EQ(info.Kind, 2);
  EXPECT_EQ(info.DataType, ftFloat);
  EXPECT_EQ(info.Size, 8);
  EXPECT_EQ(table->ColCount(), 3);
  EXPECT_FALSE(table->IsEmpty());
  // The expression is given in capitals to show that the comparison ignores case. Only the
  // matching item goes; the one from FillTable stays.
  table->DeleteItemsByExpression("VENDAS.REGIAO");
  EXPECT_EQ(table->GetAreaList(acCols).Count(), 1);
}

// In "halves" 6 / 4 is 1.5, a tie on the odd quotient 1, so the first three columns get 2 each and
// nothing is left for the last. In "proportional" the first gets 100 * 200 / 400 = 50.
TEST(TableLayout, AutoWidthSharesTheClientWidthRoundingHalvesToEven) {
  struct WidthCase {
    const char* Name;
    std::vector<int32_t> Natural;
    int32_t ClientWidth;
    std::vector<int32_t> Expected;
  };
  const WidthCase cases[] = {
      {"equal", {120, 120, 120}, 400, {133, 133, 134}},
      {"halves", {1, 1, 1, 1}, 6, {2, 2, 2, 0}},  // 1.5 -> 2 twice; the last takes the rest
      {"proportional", {100, 300}, 200, {50, 150}},
      {"all zero share equally", {0, 0, 0}, 90, {30, 30, 30}},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableHolder table;
    FillTable(*table, static_cast<int32_t>(c.Natural.size()), 0, 0, 0);
    // Auto width stays off until sizes and bounds are in place, as otherwise the natural widths
    // would be overwritten with shares before the case begins.
    table->SetAutoWidth(false);
    for (size_t i = 0; i < c.Natural.size(); ++i)
      table->GetAreaList(acCols).GetTableItem(static_cast<int>(i))->SetAllSizes(c.Natural[i], 18);
    table->SetBounds(0, 0, c.ClientWidth, 50);
    table->SetAutoWidth(true);
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(table->ColWidths(static_cast<int32_t>(i)), c.Expected[i]) << i;
      // The share must also be in the item, because the grid's widths are read back from there at
      // the next update.
      EXPECT_EQ(table->GetAreaList(acCols).GetTableItem(static_cast<int>(i))->RegionWidth(trCaption), c.Expected[i]);
    }
  }
}

// 360 is exactly three times 120, so the first sharing leaves the default widths. Setting the
// first to 160 leaves 200, split evenly over two equal columns.
TEST(TableLayout, ResizingAColumnSharesTheRestAmongTheFollowingOnes) {
  TTableHolder table;
  FillTable(*table, 3, 0, 0, 0);
  table->SetBounds(0, 0, 360, 50);
  ASSERT_EQ(table->ColWidths(0), 120);
  table->ResizeColumn(0, 160);
  EXPECT_EQ(table->ColWidths(0), 160);
  EXPECT_EQ(table->ColWidths(1), 100);
  EXPECT_EQ(table->ColWidths(2), 100);
  // Without auto width the other columns stay as they are, and the widths no longer have to fill
  // the client width: 160 + 100 + 40 is 300.
  table->SetAutoWidth(false);
  table->ResizeColumn(2, 40);
  EXPECT_EQ(table->ColWidths(1), 100);
  EXPECT_EQ(table->ColWidths(2), 40);
}

// The title's text adds row 0, so the rows are title, header, data and total.
TEST(TableLayout, RowHeightsFollowTheItemsTheTitleAndTheMinimum) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  table->Title().SetText("Vendas");
  ASSERT_EQ(table->RowCount(), 4);
  EXPECT_EQ(table->RowHeights(0), 24);
  EXPECT_EQ(table->RowHeights(1), 20);  // 18 stored, 20 at least
  // The height goes into the cells region of the items in that row, which is where the next layout
  // finds it.
  table->ResizeRow(2, 33);
  EXPECT_EQ(table->RowHeights(2), 33);
  EXPECT_EQ(table->GetAreaList(acData).GetTableItem(0)->RegionHeight(trCells), 33);
  table->ResizeRow(0, 40);
  EXPECT_EQ(table->Title().Height, 40);
  // The control's height follows the sum of its rows, 113 here.
  EXPECT_EQ(table->Height(), 40 + 20 + 33 + 20);
}

// The breaks are added while the table is empty, so the first half shows them hidden and the
// second half shows what filling the table changes.
TEST(TableLayout, BreaksSitBetweenTheHeaderAndTheDataRows) {
  TTableHolder table;
  TMDTableBreak& first = table->AddBreak();
  TMDTableBreak& second = table->AddBreak();
  EXPECT_EQ(first.EmptyText(), "Arraste e solte aqui para criar uma quebra na tabela");
  EXPECT_EQ(first.Table(), table.table);
  EXPECT_TRUE(first.HasOwnQuery());
  EXPECT_TRUE(first.InForce());
  EXPECT_EQ(first.GetTypeCaption(), "quebra");
  EXPECT_EQ(first.GetConditions(), table->GetConditions());
  EXPECT_FALSE(first.Visible());  // no rows or cols item yet
  first.SetParent(table.table);   // parented again: listed once
  EXPECT_EQ(table->GetBreakCount(), 2);
  EXPECT_EQ(table->GetAreaCount(), 2);

  FillTable(*table, 1, 0, 1, 0);
  EXPECT_TRUE(second.Visible());
  // There is no title, so row 0 is the header and row 1 the first break; the second break starts
  // below both.
  EXPECT_EQ(second.Top(), table->RowHeights(0) + table->RowHeights(1));
  EXPECT_EQ(second.Width(), table->Width());
  // Selected first, so that deleting it must also clear the table's selection, which would
  // otherwise point to a removed break.
  table->SelectBreak(&second);
  second.Delete();
  EXPECT_EQ(table->SelectedBreak(), nullptr);
  EXPECT_EQ(table->GetBreakCount(), 1);
  // Header, the remaining break, data and total.
  EXPECT_EQ(table->RowCount(), 4);
}

TEST(TableLayout, ASparklineListsSeriesCategoriesAndValuesUnderItsDataSetPath) {
  TMDTableLayoutList list;
  auto* sparkline = static_cast<TMDTableLayoutSparklineItem*>(list.AddNewOfClass("sparkline"));
  // The values are filled first on purpose: the expected order then can only come from the
  // sections, not from the order of adding.
  const std::pair<TMDSparklineSection, int> counts[] = {{ssValues, 3}, {ssSeries, 2}, {ssCategories, 1}};
  for (const auto& [section, count] : counts)
    for (int i = 0; i < count; ++i)
      sparkline->Section(section).AddNew()->SetExpression(std::string(1, "scv"[section]) + std::to_string(i));
  const IntfPtr<IMDDataItemList> combined = Supports<IMDDataItemList>(static_cast<IMDDataItem*>(sparkline));
  ASSERT_TRUE(combined);
  std::string order;
  for (int32_t i = 0; i < combined->GetCount(); ++i) order += combined->GetItem(i)->GetExpression() + " ";
  EXPECT_EQ(order, "s0 s1 c0 v0 v1 v2 ");
  // Two series, one category and three values make six items, so 6 is the first index past the
  // end.
  EXPECT_THROW(combined->GetItem(6), Exception);
  // The name of the combined list is stored in the sparkline's DataSetPath, not in the list.
  combined->SetName("sub.3");
  EXPECT_EQ(sparkline->DataSetPath, "sub.3");
  EXPECT_EQ(sparkline->ItemClassName(), "sparkline");
}

// The whole list of texts is compared, so a stray caption or total would fail as well.
TEST(TableLayout, AnEmptyTablePaintsOnlyItsPlaceholder) {
  TTableHolder table;
  table->SetBounds(0, 0, 300, 40);
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_EQ(PaintedTexts(*table), std::vector<std::string>{"Arraste e solte aqui para criar uma tabela"});
}

TEST(TableLayout, TheDesignerShowsCaptionsSamplesAndTotals) {
  TTableHolder table;
  FillTable(*table, 2, 0, 1, 1);
  // A list table totals only its first cols item by itself; this brings in the second total row.
  table->GetAreaList(acCols).Item(1)->SetShowTotals(sttShow);
  table->Title().SetText("Vendas & custos");
  table->SetBounds(0, 0, 800, 100);
  const std::vector<std::string> texts = PaintedTexts(*table);
  const auto has = [&texts](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
  EXPECT_EQ(has("Vendas & custos"), 1);  // "&" is no prefix
  for (const char* caption : {"c0", "c1", "x0", "d0"}) EXPECT_EQ(has(caption), 1) << caption;
  // Two total rows: the first carries c1's total, the second c0's.
  EXPECT_EQ(has("Total"), 2);
  // Title, header, data and the two total rows.
  ASSERT_EQ(table->RowCount(), 5);
}

TEST(TableLayout, CrossTablesRepeatCaptionsAndTotalsByTheirRegions) {
  struct TextsCase {
    const char* Name;
    TMeasuresAxe Axe;
    int32_t Totals, C0, D0;  // how often "Total", "c0" and "d0" show
  };
  // Measures down: the measures' captions run down the data and total
  // rows; "Total" on the rows totals column and on the first of the two
  // cols total rows (one per measure). Measures across: the cols caption
  // on each of its two header rows; "Total" across the corner's first row
  // and on the one cols total row.
  const TextsCase cases[] = {{"measures down", maRows, 2, 1, 2}, {"measures across", maCols, 3, 2, 1}};
  for (const TextsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableHolder table;
    // One cols item, one rows item and two measures: the smallest cross table in which measures
    // down and across look different.
    FillTable(*table, 1, 1, 2, 0);
    table->SetMeasuresAxe(c.Axe);
    table->SetBounds(0, 0, 800, 300);
    const std::vector<std::string> texts = PaintedTexts(*table);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Total"), c.Totals);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c0"), c.C0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d0"), c.D0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "d1"), c.D0);
  }
}

// The rows on which the picture draws black horizontal lines.
std::set<int32_t> HorizontalLineRows(TMDTableLayout& table) {
  // Paints the table into a recording device and turns the y of each matching line back into a
  // row. The set keeps a row once, however many cells draw a piece of its line.
  TRecordingDC dc;
  table.PaintTo(dc, 0, 0);
  std::set<int32_t> rows;
  for (const std::string& call : dc.Calls()) {
    int x1, y1, x2, y2, color;
    if (std::sscanf(call.c_str(), "Line %d,%d %d,%d pen=%d,", &x1, &y1, &x2, &y2, &color) == 5 && y1 == y2 &&
        color == static_cast<int>(clBlack))
      for (int32_t row = 0, top = 0; row < table.RowCount(); top += table.RowHeights(row++))
        if (y1 == top || y1 == top + table.RowHeights(row) - 1) rows.insert(row);
  }
  return rows;
}

TEST(TableLayout, BandLinesSkipTheTitleAndTheBreaks) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  table->Title().SetText("Vendas");
  table->AddBreak();
  table->SetBounds(0, 0, 300, 200);
  ASSERT_EQ(table->RowCount(), 5);  // title, header, break, data, total
  for (int32_t band : {tbHeader, tbData, tbFooter}) table->GetBandBorderStyle(band).SetBorderTop(vlTrue);
  // Rows 0 and 2, title and break, are left out although all three bands have a line.
  EXPECT_EQ(HorizontalLineRows(*table), (std::set<int32_t>{1, 3, 4}));
  for (int32_t band : {tbHeader, tbData, tbFooter}) {
    // The top lines go off as the bottom ones come on, because the helper accepts either edge and
    // would not tell them apart.
    table->GetBandBorderStyle(band).SetBorderTop(vlFalse);
    table->GetBandBorderStyle(band).SetBorderBottom(vlTrue);
  }
  EXPECT_EQ(HorizontalLineRows(*table), (std::set<int32_t>{1, 3, 4}));
}

TEST(TableLayout, ASparklineCellShowsItsName) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  auto& area = table->GetAreaList(acDataCols);
  auto* sparkline = static_cast<TMDTableLayoutItem*>(area.AddNewOfClass("sparkline"));
  // The item is added to the area directly and not through AddItem, so its sizes are set by hand.
  sparkline->SetAllSizes(120, 18);
  table->SetBounds(0, 0, 600, 100);
  const std::vector<std::string> texts = PaintedTexts(*table);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Sparkline"), texts.end());
}

// A text under a date type cannot be formatted as a sample, so painting raises. The message has to
// begin with column and row: column 0, and row 1 because row 0 is the header.
TEST(TableLayout, ADrawingErrorNamesTheCell) {
  TTableHolder table;
  FillTable(*table, 1, 0, 1, 0);
  TMDTableLayoutItem& item = *table->GetAreaList(acCols).GetTableItem(0);
  TExprInfo info;
  info.DataType = ftDate;
  item.SetExprInfo(info);
  item.SampleValue = Variant(std::string("not a date"));
  table->SetBounds(0, 0, 300, 100);
  try {
    PaintedTexts(*table);
    ADD_FAILURE();
  } catch (const Exception& e) {
    // rfind from position 0 matches only at the very start, which makes it a test for the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("(0,1) ", 0), 0u) << e.what();
  }
}

TEST(TableLayout, ConditionalStylesNeedASelectedItem) {
  TTableHolder table;
  try {
    table->AddConditionalStyle("alto");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "No selected item in AddConditionalStyle()");
  }
  FillTable(*table, 1, 0, 1, 0);
  // Row 0 is the header and column 0 the cols item, so cell (1, 1) is the data item's cell.
  table->FocusCell(1, 1, true);
  ASSERT_EQ(table->GetSelectedLayoutItem(), table->GetAreaList(acData).Item(0));
  table->AddConditionalStyle("alto");
  // Found under another case, so the name is compared without regard to capitals.
  EXPECT_TRUE(table->GetConditionalStyle("ALTO"));
  EXPECT_EQ(table->GetConditionalStyles()->GetCount(), 1);
  table->DeleteConditionalStyle("alto");
  EXPECT_FALSE(table->GetConditionalStyle("alto"));
}

class TablePageTest : public Testing::PageTest {
 protected:
  void SetUp() override {
    Testing::PageTest::SetUp();
    // Needed before a test can ask the page for an item of type "BASE.TABLE".
    Testing::RegisterTableFactory();
  }
};

// The page header holds regiao and the break loja, so the expected text shows the order: page
// headers, breaks, then the cols, rows, data and data cols areas.
TEST_F(TablePageTest, TheDataContextHoldsHeadersThenBreaksThenAreas) {
  Testing::AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page->AddHeader()->GetObject()), "regiao", ftString);
  const IntfPtr<IMDPageItem> item = page->AddItemOfType("BASE.TABLE");
  auto* table = dynamic_cast<TMDTableLayout*>(item->GetObject());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetPage(), page);
  Testing::AddFlowItem(table->AddBreak(), "loja", ftString);
  FillTable(*table, 1, 1, 1, 1);
  const IntfPtr<IMDDataItemList> context = table->GetDataContext();
  std::string order;
  for (int32_t i = 0; i < context->GetCount(); ++i) order += context->GetItem(i)->GetExpression() + " ";
  EXPECT_EQ(order, "vendas.regiao vendas.loja vendas.c0 vendas.r0 vendas.d0 vendas.x0 ");
  // A break reports the page of its table.
  EXPECT_EQ(table->GetBreak(0).GetPage(), page);
}

}  // namespace
}  // namespace kuv::Reports
