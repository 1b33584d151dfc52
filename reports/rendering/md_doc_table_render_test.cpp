// Tables on the page: group bands and their total rows over a page dataset
// answered from a few sales, totals that move to the next page, horizontal
// pages of a cross table, the header rows of cross tables over hand-made
// records, and the lookup of total records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/os/files.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_doc_body_fixture_for_tests.h"
#include "reports/rendering/md_doc_table_cells.h"
#include "reports/rendering/md_render_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

const bool kTableFontsPinned = test::PinTestFonts();

using Testing::Break;
using Testing::Dim;
using Testing::Item;
using Testing::kFaturamento;
using Testing::Table;
using Testing::TSale;

const std::string kByUf = Break(Dim("carteira.uf"));

class TableRender : public Testing::TDocBodyFixture {
 protected:
  // The page's first table.
  TMDTableLayout& TableItem() {
    for (int32_t i = 0; i < document.MasterPage().GetItemCount(); ++i)
      if (auto* table = dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(i)->GetObject())) return *table;
    throw Exception("no table");
  }

  // The texts among wanted, in drawing order.
  static std::vector<std::string> Only(const std::vector<std::string>& texts, const std::set<std::string>& wanted) {
    std::vector<std::string> kept;
    for (const std::string& text : texts)
      if (wanted.count(text)) kept.push_back(text);
    return kept;
  }

  // The page loop over the master page's body, page i ending at bottoms[i]
  // (the last for the rest), as the renderer's loops its pages; the texts
  // of each page.
  std::vector<std::vector<std::string>> RenderPages(const std::vector<int32_t>& bottoms) {
    std::vector<std::vector<std::string>> pages;
    TMDPageDataSet& data = renderer->PageDataSet();
    renderer->NewPage(false, true, true);
    for (bool final = false; pages.size() < 20;) {
      renderer->BodyBottom = bottoms[std::min(pages.size(), bottoms.size() - 1)];
      TRect rect{0, 96, 600, 96};
      const int32_t flags = renderer->RenderBody(document.MasterPage(), rect, final);
      pages.push_back(Texts());
      if (data.Eof() && !(flags & (rfRestart | rfPageFull))) break;
      if (final && !(flags & rfContent)) break;
      renderer->NewPage(flags & rfRestart, !data.Eof(), false);
      final = data.Eof();
    }
    return pages;
  }
};

const std::set<std::string> kSalesTexts = {"RJ",    "SP", "Caio", "Ana", "Bia", "20.00", "15.00", "7.00", "22.00", "42.00",
                                           "Total de RJ", "Total de SP", "Total Geral", "SubTotal"};

// ---- groups and totals ---------------------------------------------------------------------

TEST_F(TableRender, BreaksCloseWithTheirTotalsAndTheTableWithTheGrandTotal) {
  Load(Testing::Report({Table(Dim("carteira.nome"), kFaturamento, kByUf)}));
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  EXPECT_EQ(Only(Texts(), kSalesTexts),
            (std::vector<std::string>{"RJ", "Caio", "20.00", "Total de RJ", "20.00", "SP", "Ana", "15.00", "Bia", "7.00",
                                      "Total de SP", "22.00", "Total Geral", "42.00"}));
  EXPECT_LT(TopOf("Total Geral"), rect.Bottom);
  // One table group node per break value, in the order of the data.
  TMDNTreeNode& item = renderer->GetNavigationTree().GetRoot().Child(0);
  ASSERT_EQ(item.Count(), 2);
  EXPECT_EQ(item.Child(0).Kind, nkTableGroup);
  EXPECT_EQ(item.Child(0).Caption, "RJ");
  EXPECT_EQ(item.Child(1).Caption, "SP");
}

// The cells of a data row share their record's drill key and numbers,
// found once a row: each row's cells lead to that row's record.
TEST_F(TableRender, EachDataRowsCellsLeadToThatRowsRecord) {
  Load(Testing::Report({Table(Dim("carteira.nome"), kFaturamento, kByUf)}));
  TRect rect{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), rect, false);
  const TMDDrillMap& drill = renderer->Preview->DrillMap();
  auto record = [&](const std::string& text) { return drill.Entry(TextObject(text).UserData - 1).Position; };
  EXPECT_EQ(record("Caio"), record("20.00")) << "the name and the value of one row";
  EXPECT_EQ(record("Ana"), record("15.00"));
  EXPECT_EQ(record("Bia"), record("7.00"));
  EXPECT_NE(record("Ana"), record("Caio")) << "each row its own record";
  EXPECT_NE(record("Bia"), record("Ana"));
}

TEST_F(TableRender, AColsItemWithATotalClosesWithASubTotalRow) {
  Load(Testing::Report({Table(Dim("carteira.uf") + Dim("carteira.nome"), kFaturamento)}));
  TRect rect{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), rect, false);
  EXPECT_EQ(Only(Texts(), kSalesTexts),
            (std::vector<std::string>{"RJ", "Caio", "20.00", "SubTotal", "20.00", "SP", "Ana", "15.00", "SP", "Bia", "7.00",
                                      "SubTotal", "22.00", "Total Geral", "42.00"}));
}

TEST_F(TableRender, ATableWithOneRecordPrintsNoTotals) {
  static const TSale kOne[] = {{"RJ", 3, "Caio", 20}};
  Load(Testing::Report({Table(Dim("carteira.nome"), kFaturamento, kByUf)}),
       [](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub, kOne); });
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  EXPECT_EQ(Only(Texts(), kSalesTexts), (std::vector<std::string>{"RJ", "Caio", "20.00"}));
}

// Nested breaks closing together: each total row names the value it
// closes, in its break item's display format.
TEST_F(TableRender, EachBreakTotalNamesItsValue) {
  Load(Testing::Report(
      {Table(Dim("carteira.nome"), kFaturamento, kByUf + Break(Dim("carteira.codigo", "displayformat=\"000\"")))}));
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  EXPECT_EQ(Only(Texts(), {"Total de 001", "Total de 002", "Total de 003", "Total de RJ", "Total de SP", "Total Geral",
                           "Total da Quebra"}),
            (std::vector<std::string>{"Total de 003", "Total de RJ", "Total de 001", "Total de 002", "Total de SP",
                                      "Total Geral"}));
}

// The group change at Ana prints Rio's total, which finds no room: the
// next page prints it before Ana, and Caio's row only once.
TEST_F(TableRender, TotalsWithoutRoomGoFirstOnTheNextPageWithoutTheRowAgain) {
  const std::string report = Testing::Report({Table(Dim("carteira.nome"), kFaturamento, kByUf)});
  Load(report);
  TRect probe{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), probe, false);
  const int32_t caioTop = TopOf("Caio"), totalTop = TopOf("Total de RJ");
  Load(report);
  const auto pages = RenderPages({totalTop + 5, 1000});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Only(pages[0], kSalesTexts), (std::vector<std::string>{"RJ", "Caio", "20.00"}));
  EXPECT_EQ(Only(pages[1], kSalesTexts),
            (std::vector<std::string>{"RJ", "Total de RJ", "20.00", "SP", "Ana", "15.00", "Bia", "7.00", "Total de SP",
                                      "22.00", "Total Geral", "42.00"}));
  EXPECT_LT(caioTop, totalTop);
}

// A data row that no page has room for is drawn cut rather than moved on
// from page to page: a row taller than the body at once, a row that
// finds no room below the table's header on the next page either.
TEST_F(TableRender, ARowNoPageHoldsIsCutAndTheTableGoesOn) {
  const std::string report = Testing::Report({Table(Dim("carteira.nome"), kFaturamento)});
  Load(report);
  TRect probe{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), probe, false);
  const std::vector<std::string> rows = Only(Texts(), {"Caio", "Ana", "Bia"});
  ASSERT_EQ(rows.size(), 3u);
  const int32_t rowTop = TopOf(rows[0]), rowHeight = TopOf(rows[1]) - rowTop;
  // Three pages of one cut row each, the grand total on a fourth; the
  // second way each row first waits for a page in vain.
  const struct {
    const char* Case;
    int32_t Bottom, DataRowHeight;
    size_t Pages;
  } cases[] = {
      {"taller than the body", rowTop + 300, 400, 4},
      {"no room below the header", rowTop + rowHeight - 2, 0, 7},
  };
  for (const auto& c : cases) {
    Load(report);
    TMDTableLayout& table = TableItem();
    if (c.DataRowHeight > 0) table.SetRowHeights(DataGridRow(table), c.DataRowHeight);
    const auto pages = RenderPages({c.Bottom});
    ASSERT_EQ(pages.size(), c.Pages) << c.Case;
    std::vector<std::string> names;
    for (const auto& page : pages)
      for (const std::string& name : Only(page, {"Caio", "Ana", "Bia"})) names.push_back(name);
    EXPECT_EQ(names, rows) << c.Case << ": each row once, in order";
    EXPECT_EQ(Only(pages.back(), {"Total Geral"}), (std::vector<std::string>{"Total Geral"})) << c.Case;
  }
}

// The table reads its page's own dataset, grouped by the page's header:
// it stops at each new state for the page to draw the state's band, and
// closes each state with its total.
TEST_F(TableRender, OnThePagesOwnDataTheHeaderGroupsCloseTheTable) {
  Load(Testing::Report({Table(Dim("carteira.nome"), kFaturamento)}, Testing::Header(Dim("carteira.uf"))));
  ASSERT_EQ(TableItem().GetDataSetPath(), "ROOT");
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  EXPECT_EQ(Only(Texts(), kSalesTexts),
            (std::vector<std::string>{"RJ", "Caio", "20.00", "Total de RJ", "20.00", "SP", "Ana", "15.00", "Bia",
                                      "7.00", "Total de SP", "22.00", "Total Geral", "42.00"}));
}

// Beside a flow the table has a query of its own, merged into the page's
// records with its totals; each state's table (the header's band, the
// flow's value, the break's band) closes with the state's totals.
TEST_F(TableRender, ATableOfItsOwnFindsItsTotalsInThePagesRecords) {
  const std::string flow = "<flow><items>" + Dim("carteira.uf") + "</items></flow>";
  Load(Testing::Report({flow, Table(Dim("carteira.nome"), kFaturamento, kByUf)}, Testing::Header(Dim("carteira.uf"))));
  ASSERT_NE(TableItem().GetDataSetPath(), "ROOT");
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  EXPECT_EQ(Only(Texts(), kSalesTexts),
            (std::vector<std::string>{"RJ", "RJ", "RJ", "Caio", "20.00", "SP", "SP", "SP", "Ana", "15.00", "Bia",
                                      "7.00", "Total de SP", "22.00", "Total Geral", "22.00"}))
      << "Rio's table has one record: no totals";
}

TEST_F(TableRender, TheTitleTakesTheWholeWidthAtTheHeightOfItsGridRow) {
  std::string table = Table(Dim("carteira.nome"), kFaturamento);
  table.replace(0, 7, "<table><title height=\"30\">Vendas</title>");
  Load(Testing::Report({table}));
  TRect rect{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), rect, false);
  const TGmExtRect& title = TextObject("Vendas").Bounds();
  EXPECT_EQ(Pixels(title.Right - title.Left), 600);
  EXPECT_EQ(Pixels(title.Bottom - title.Top), 30);
  EXPECT_EQ(TopOf("Cliente"), TopOf("Vendas") + 30) << "the header below it";
}

// Room for Rio's band and row but not for Sao Paulo's row: Sao Paulo's
// band goes to the next page with the row, its node too.
TEST_F(TableRender, ABandWithoutRoomForItsFirstRowGoesWithIt) {
  const std::string report = Testing::Report({Table(Dim("carteira.nome"), kFaturamento, kByUf)});
  Load(report);
  TRect probe{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), probe, false);
  const int32_t anaTop = TopOf("Ana");
  Load(report);
  const auto pages = RenderPages({anaTop + 5, 1000});
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(Only(pages[0], kSalesTexts), (std::vector<std::string>{"RJ", "Caio", "20.00", "Total de RJ", "20.00"}));
  EXPECT_EQ(Only(pages[1], {"SP", "Ana"}), (std::vector<std::string>{"SP", "Ana"}));
  TMDNTreeNode& item = renderer->GetNavigationTree().GetRoot().Child(0);
  ASSERT_EQ(item.Count(), 2);
  EXPECT_EQ(item.Child(0).Caption, "RJ");
  EXPECT_EQ(item.Child(1).Caption, "SP");
  EXPECT_EQ(item.Child(1).Page, item.Child(0).Page + 1) << "no node of Sao Paulo left on the first page";
}

TEST_F(TableRender, ASubtotalColumnWithoutItsFieldFails) {
  Load(Testing::Report({Table(Dim("carteira.uf") + Dim("carteira.nome"), kFaturamento)}));
  TableItem().GetAreaList(acCols).GetTableItem(0)->ResultFieldName = "SUMIDO";
  TRect rect{0, 96, 600, 96};
  try {
    renderer->RenderBody(document.MasterPage(), rect, false);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field SUMIDO not found");
  }
}

// Progress bars are scaled against the minimum and maximum of the whole
// table, whatever its breaks: a row finds its limits.
TEST_F(TableRender, ProgressCellsOfDataRowsFindTheirTableLimits) {
  Load(Testing::Report({Table(Dim("carteira.nome"), Item("faturamento", 1, "classname=\"progress\""), kByUf)}));
  TMDTableLayout& table = TableItem();
  TTableRenderContext context;
  renderer->BuildTableGroups(document.MasterPage(), table, renderer->PageDataSet(), context);
  ASSERT_EQ(context.Groups.size(), 1u) << "the break";
  const std::string value = table.GetAreaList(acData).GetTableItem(0)->ResultFieldName;
  TTableRowContext row = renderer->TableRowContext(table, context);
  TDataSet* limits = renderer->FindTotals("", row.KeyNames, row.KeyValues, {"max_" + value, "min_" + value});
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->FieldByName("max_" + value).AsFloat(), 20);
}

// ---- total records -------------------------------------------------------------------------

TEST_F(TableRender, TotalsAreFoundByTheirKeysAmongPlainColumns) {
  Load(Testing::Report({Table(Dim("carteira.nome"), Item("faturamento", 1, "classname=\"progress\""), kByUf)}));
  const std::string uf = TableItem().GetBreak(0).QueryItems().Item(0)->ResultFieldName;
  const std::string value = TableItem().GetAreaList(acData).GetTableItem(0)->ResultFieldName;
  auto valueOf = [&](TDataSet* totals, const std::string& field) {
    return totals ? totals->FieldByName(field).AsFloat() : -1.0;
  };
  EXPECT_EQ(valueOf(renderer->FindTotals("", {uf}, {Variant(std::string("SP"))}), value), 22);
  EXPECT_EQ(valueOf(renderer->FindTotals("", {uf}, {Variant(std::string("RJ"))}), value), 20);
  EXPECT_EQ(renderer->FindTotals("", {uf}, {Variant(std::string("MG"))}), nullptr) << "no such record";
  EXPECT_EQ(valueOf(renderer->FindTotals("", {}, {}), value), 42) << "the grand total, not the minimum and maximum";
  EXPECT_EQ(renderer->FindTotals("", {value}, {Variant(42.0)}), nullptr) << "a summed column is no key";
  TDataSet* limits = renderer->FindTotals("", {}, {}, {"max_" + value, "min_" + value});
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(valueOf(limits, "max_" + value), 20);
  EXPECT_EQ(valueOf(limits, "min_" + value), 7);
}

// ---- cross tables ----------------------------------------------------------------------------

// Twelve states across, two customers down.
std::vector<TSale> TwelveStates() {
  static const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS"};
  std::vector<TSale> sales;
  for (int32_t i = 0; i < 12; ++i) {
    sales.push_back({kUfs[i], 1, "Ana", double(i + 1)});
    sales.push_back({kUfs[i], 2, "Bia", double(100 * (i + 1))});
  }
  return sales;
}

TEST_F(TableRender, TwelveCrossValuesGoOnHorizontalPagesOfFiveFiveAndTwo) {
  static const std::vector<TSale> kSales = TwelveStates();
  const std::string report = Testing::Report({Table(Dim("carteira.nome"), kFaturamento, "", Dim("carteira.uf"))});
  const auto answer = [](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub, kSales); };
  Load(report, answer);
  const auto pages = RenderPages({1000});
  ASSERT_EQ(pages.size(), 3u);
  std::set<std::string> states;
  for (const TSale& sale : kSales) states.insert(sale.Uf);
  const std::vector<std::vector<std::string>> shown = {
      {"AC", "AL", "AM", "AP", "BA"}, {"CE", "DF", "ES", "GO", "MA"}, {"MG", "MS"}};
  for (size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(Only(pages[p], states), shown[p]) << "page " << p + 1;
    EXPECT_EQ(Only(pages[p], {"Ana", "Bia", "Total Geral"}), (std::vector<std::string>{"Ana", "Bia", "Total Geral"}));
    // The total column adds up the page's values and does not read as the
    // total of all of them: it names them (cut to its cell where narrow).
    EXPECT_EQ(Only(pages[p], {"Total"}), std::vector<std::string>{}) << "page " << p + 1;
  }
  EXPECT_EQ(Only(pages[2], {"Total MG\x96MS"}), std::vector<std::string>{"Total MG\x96MS"});
  // The total column adds the values of its own page: 11 + 12 for Ana.
  const std::vector<std::string> lastPage = {"11.00",    "12.00",    "23.00",    "1,100.00", "1,200.00",
                                             "2,300.00", "1,111.00", "1,212.00", "2,323.00"};
  EXPECT_EQ(Only(pages[2], {lastPage.begin(), lastPage.end()}), lastPage);

  Load(report, answer);
  TableItem().HorizontalPaging = false;
  const auto whole = RenderPages({1000});
  ASSERT_EQ(whole.size(), 1u);
  // Squeezed, a state too wide for its cell ends with the cut mark.
  size_t cut = 0;
  for (const std::string& text : whole[0]) cut += text.size() <= 2 && text.ends_with(kCutTextMark);
  EXPECT_GE(Only(whole[0], states).size() + cut, 12u) << "without horizontal paging every value on the page";
}

// The grand total finds no room after the rows of each horizontal page: it
// follows alone on pages of its own, each with the totals of the cross
// values of its horizontal page.
TEST_F(TableRender, GrandTotalsLeftOverGoOnHorizontalPagesOfTheirOwn) {
  static const std::vector<TSale> kSales = TwelveStates();
  const std::string report = Testing::Report({Table(Dim("carteira.nome"), kFaturamento, "", Dim("carteira.uf"))});
  const auto answer = [](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub, kSales); };
  Load(report, answer);
  TRect probe{0, 96, 600, 96};
  renderer->RenderBody(document.MasterPage(), probe, false);
  const int32_t totalTop = TopOf("Total Geral");
  Load(report, answer);
  const auto pages = RenderPages({totalTop + 5});
  ASSERT_EQ(pages.size(), 6u);
  const std::vector<std::vector<std::string>> states = {{"AC", "BA"}, {"CE", "MA"}, {"MG", "MS"}};
  const std::vector<std::vector<std::string>> grandTotals = {
      {"101.00", "505.00"}, {"606.00", "1,010.00"}, {"1,111.00", "1,212.00", "2,323.00"}};
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(Only(pages[p], {"AC", "BA", "CE", "MA", "MG", "MS"}), states[p]) << "page " << p + 1;
    EXPECT_EQ(Only(pages[p], {"Ana", "Bia", "Total Geral"}), (std::vector<std::string>{"Ana", "Bia"}));
    EXPECT_EQ(Only(pages[p + 3], {"Ana", "Bia", "Total Geral"}), (std::vector<std::string>{"Total Geral"}));
    // A total wider than its narrow cell shows the overflow mark, never
    // its digits cut.
    const std::vector<std::string>& page = pages[p + 3];
    const bool marked = std::find(page.begin(), page.end(), kCellOverflowText) != page.end();
    for (const std::string& total : grandTotals[p])
      EXPECT_TRUE(marked || std::find(page.begin(), page.end(), total) != page.end()) << "page " << p + 4 << " " << total;
  }
}

// A cross table with the states and codes across, its values read from
// hand-made records: "array_A" and "array_B" hold the cross values.
class CrossHeader : public TableRender {
 protected:
  void Make(const std::string& tableAttributes, const std::string& rows, const std::string& data) {
    std::string table = Table(Dim("carteira.nome"), data, "", rows);
    table.replace(0, 6, "<table " + tableAttributes + ">");
    TMemoryStream stream(Testing::Report({table}));
    document.LoadFromStream(stream);
    Start();
    TMDTableLayoutListEx& levels = TableItem().GetAreaList(acRows);
    for (int32_t i = 0; i < levels.Count(); ++i) levels.GetTableItem(i)->ResultFieldName = i == 0 ? "A" : "B";
  }
  // The header over one record with those lists; its columns.
  TTableColumns Draw(const std::string& a, const std::string& b) {
    records = Testing::MakeView(Testing::MakeRecordset({{"array_A", 'A', 200, 0}, {"array_B", 'A', 200, 0}},
                                                       {{Variant(a), Variant(b)}}));
    const TCrossRange all;
    const TTableColumns columns =
        renderer->CrossColumnWidths(TableItem(), *records, renderer->TableFullWidths(TableItem(), 600), all);
    TRect rect{0, 96, 600, 96};
    EXPECT_EQ(renderer->DrawTableHeader(rect, columns, *records, TableItem(), all), 1);
    return columns;
  }
  int32_t WidthOf(const std::string& text, int32_t nth = 0) {
    for (int32_t i = 0; i < Page().ObjectCount(); ++i)
      if (auto* object = dynamic_cast<TGmBaseTextObject*>(&Page().Object(i)); object && object->Text() == text)
        if (nth-- == 0) return Pixels(object->Bounds().Right - object->Bounds().Left);
    return -1;
  }
  std::unique_ptr<TkuvMethodView> records;
};

// States SP SP RJ RJ over codes 1 1 1 2: the states merge in pairs; the
// codes merge only under the same state.
TEST_F(CrossHeader, EqualValuesMergeWhileEveryLevelAboveIsEqual) {
  Make("", Dim("carteira.uf") + Dim("carteira.codigo"), kFaturamento);
  const TTableColumns columns = Draw(R"("SP","SP","RJ","RJ")", R"("1","1","1","2")");
  ASSERT_EQ(columns.CrossValues, 4);
  // cols, the measures' captions, four values, the total.
  ASSERT_EQ(columns.Widths.size(), 7u);
  const std::vector<int32_t>& w = columns.Widths;
  EXPECT_EQ(Only(Texts(), {"SP", "RJ", "1", "2"}), (std::vector<std::string>{"SP", "RJ", "1", "1", "2"}));
  EXPECT_EQ(WidthOf("SP"), w[2] + w[3]);
  EXPECT_EQ(WidthOf("RJ"), w[4] + w[5]);
  EXPECT_EQ(WidthOf("1", 0), w[2] + w[3]);
  EXPECT_EQ(WidthOf("1", 1), w[4]) << "a code under another state starts a cell of its own";
}

TEST_F(CrossHeader, TotalColumnsAreHeadedTotPerMeasureAcrossOrTotalDown) {
  const std::string measures =
      Item("faturamento", 1, "caption=\"Valor\"") + Item("faturamento", 1, "caption=\"Custo\"");
  const struct {
    const char* Attributes;
    std::vector<std::string> Totals;
  } cases[] = {
      {"MeasuresAxe=\"1\"", {"Tot. Valor", "Tot. Custo"}},
      {"MeasuresAxe=\"0\"", {"Total"}},
      {"MeasuresAxe=\"1\" ShowTotals=\"2\"", {}},
  };
  for (const auto& c : cases) {
    Make(c.Attributes, Dim("carteira.uf"), measures);
    Draw(R"("SP","RJ")", "");
    EXPECT_EQ(Only(Texts(), {"Tot. Valor", "Tot. Custo", "Total"}), c.Totals) << c.Attributes;
  }
}

// Sample reports whose tables and charts store no sizes: what the first save
// writes, a load gives back and the next save writes unchanged.
TEST_F(TableRender, ItemsWithoutStoredSizesSaveTheSameFromTheFirstSave) {
  const char* source = std::getenv("KUV_SOURCE_DIR");
  for (const char* name : {"planilha_vendas", "planilha_grafico"}) {
    SCOPED_TRACE(name);
    const std::string sample = ReadFileBytes(std::string(source ? source : ".") + "/samples/reports/" + name + ".xml");
    ASSERT_FALSE(sample.empty());
    TMemoryStream stream(sample);
    document.LoadFromStream(stream);
    const std::string first = SaveToXMLText(document.MasterPage(), "page");
    const std::string page = first.substr(first.find("<page"));
    TMDPagesLayout again;
    again.SetUniverse(&universe);
    TMemoryStream saved("<definition><report universe=\"quillomar.mdu\">" + page + "</report></definition>");
    again.LoadFromStream(saved);
    EXPECT_EQ(SaveToXMLText(again.MasterPage(), "page"), first);
  }
}

}  // namespace
}  // namespace kuv::Reports
