// The spreadsheet renderer over reports whose page dataset is answered in
// process: the inflated workbook byte for byte (the head and cells written
// out by hand from the format's tables), the cell kinds by field type, the
// parameters model, the failure of a body item that is no table, and the
// callback that lets a cancel stop a long run.
#include "reports/rendering/raw/md_raw_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/values/separators_fixture.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/raw/md_raw_cells_for_tests.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"

namespace kuv::Reports {
namespace {

using Testing::Dim;
using Testing::kFaturamento;

// The head as the format's table gives it, with this renderer's author.
const std::string kHead =
    R"(<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>)"
    R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" )"
    R"(xmlns:html="http://www.w3.org/TR/REC-html40">)"
    R"( <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">  <Author>kuvreports</Author>)"
    R"(  <LastAuthor>kuvreports</LastAuthor>  <Created>2014-05-08T18:48:12Z</Created>  <Version>14.00</Version>)"
    R"( </DocumentProperties> <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">)"
    R"(  <ProtectStructure>False</ProtectStructure>  <ProtectWindows>False</ProtectWindows> </ExcelWorkbook>)"
    R"( <Styles>  <Style ss:ID="Default" ss:Name="Normal">  </Style>  <Style ss:ID="Dates">)"
    R"(   <NumberFormat ss:Format="Short Date"/>  </Style> </Styles>)";

using Testing::N;
using Testing::Row;
using Testing::S;

// A sale of a fractional value, so that the decimal separator shows.
const Testing::TSale kFractionalSales[] = {{"SP", 1, "Ana", 10.25}, {"SP", 2, "Bia", 7}, {"RJ", 3, "Caio", 20}};

// Members are destroyed in reverse, so the renderer goes before the document it was given by
// address, and the document before its universe.
class RawRenderer : public SeparatorsTest, private Testing::TProgramBesideHost {
 protected:
  RawRenderer() {
    Testing::StartReportUnits();
    // The path names no existing file, so no registry of the machine running the tests takes part.
    // It is set before the renderer is built, and the 1 replaces a value already in the
    // environment.
    setenv("KUV_REGISTRY_FILE", "/nonexistent/kuv-registry", 1);
    document.SetUniverse(&universe);
    renderer = std::make_unique<TMDRawRenderer>(&document);
  }
  ~RawRenderer() override { unsetenv("KUV_REGISTRY_FILE"); }

  void Load(const std::string& report, TMDPageDataSet::TQueryRunner runner) {
    TMemoryStream stream(report);
    document.LoadFromStream(stream);
    // The runner stands in for the database: the page data set hands it each sub-query, and it
    // fills in the rows.
    renderer->PageDataSet().Runner = std::move(runner);
  }
  void Load(const std::string& report, std::span<const Testing::TSale> sales = Testing::kSales) {
    // The lambda copies the span, not the sales behind it, and runs only at Render. The array
    // passed in must therefore outlive the call, as the namespace-level arrays do; a temporary one
    // would dangle.
    Load(report, [sales](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub, sales); });
  }
  // The compressed output as written.
  std::string Compressed() {
    TMemoryStream out;
    renderer->Render(out);
    return out.ToString();
  }
  std::string Rendered() { return Testing::Inflated(Compressed()); }
  // The worksheets: what lies between the head and the end.
  std::string Sheets() {
    const std::string all = Rendered();
    // These checks do not stop the test. If the output is shorter than the head, the substr below
    // throws, and the failures recorded here tell why.
    EXPECT_TRUE(all.starts_with(kHead));
    EXPECT_TRUE(all.ends_with("</Workbook>"));
    return all.substr(kHead.size(), all.size() - kHead.size() - std::string("</Workbook>").size());
  }
  TMDTableLayout& TableItem(int32_t index = 0) {
    // The index counts tables only: n moves on just for items that are tables, so index 1 is the
    // second table even with other items between. Asking for more tables than the report has
    // throws.
    for (int32_t i = 0, n = 0; i < document.MasterPage().GetItemCount(); ++i)
      if (auto* table = dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(i)->GetObject()))
        if (n++ == index) return *table;
    throw Exception("no table");
  }

  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  std::unique_ptr<TMDRawRenderer> renderer;
};

// Nome, Código (an integer, as text) and the sum of the sales.
const std::string kSalesTable = Testing::Table(
    Dim("carteira.nome", "caption=\"Nome &amp; &lt;UF&gt;\"") + Dim("carteira.codigo", "caption=\"Código\""),
    Testing::Item("faturamento", 1, "caption=\"Valor\""));

TEST_F(RawRenderer, AReportWithoutRowsIsTheHeadOneEmptySheetAndTheEndInOneDefaultZlibStream) {
  Load(Testing::Report({kSalesTable}), std::span<const Testing::TSale>());
  const std::string compressed = Compressed();
  // Ends the test here if there is no output, so that the header comparison below has its two
  // bytes.
  ASSERT_GE(compressed.size(), 2u);
  EXPECT_EQ(compressed.substr(0, 2), "\x78\x9C") << "zlib header of the default level";
  const std::string all = Testing::Inflated(compressed);
  EXPECT_EQ(all, kHead + R"(<Worksheet ss:Name="Plan1"></Worksheet></Workbook>)");
  // The head is put together from several literals, and this makes sure the workbook stays on a
  // single line, with no line break anywhere.
  EXPECT_EQ(all.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(renderer->GetFormatName(), "xls");
  EXPECT_FALSE(renderer->IsRendering());
}

TEST_F(RawRenderer, ATableIsOneSheetOfCaptionsAndRowsWithAPointUnderACommaLocale) {
  SetDecimalSeparator(',');
  Load(Testing::Report({kSalesTable}), kFractionalSales);
  // Three columns, and four rows for the caption row plus three sales. 10.25 keeps its point
  // although the separator in force is a comma, as the XML format needs. The caption's literal is
  // split before "digo" because d is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Sheets(), Testing::SheetStart(1, 3, 4) +
                          Row(S("Nome &amp; &lt;UF&gt;") + S("C\xC3\xB3" "digo") + S("Valor")) +
                          Row(S("Ana") + N("1") + N("10.25")) + Row(S("Bia") + N("2") + N("7")) +
                          Row(S("Caio") + N("3") + N("20")) + "</Table></Worksheet>");
}

TEST_F(RawRenderer, WithoutItsHeaderATableKeepsItsColumnCountAndEachTableGetsASheetOfItsOwnName) {
  Load(Testing::Report({kSalesTable, kSalesTable}));
  // Set after Load, since the table item exists only once the report is read.
  TableItem(0).SetHeaderVisible(false);
  const std::string sheets = Sheets();
  // The row count stays 4 although the caption row is left out: the count is taken before
  // visibility is looked at. The first row is already the first sale.
  const std::string first = Testing::SheetStart(1, 3, 4) + Row(S("Ana") + N("1") + N("15"));
  EXPECT_TRUE(sheets.starts_with(first)) << sheets;
  // Each table begins its own worksheet, numbered in the order written, and hiding the header of
  // the first leaves that of the second in place.
  const size_t second = sheets.find(Testing::SheetStart(2, 3, 4) + "<Row>" + S("Nome &amp; &lt;UF&gt;"));
  EXPECT_NE(second, std::string::npos) << sheets;
}

TEST_F(RawRenderer, ATableWhoseDataSetIsEmptyWritesNothing) {
  // The second table's own query (its condition parts it from the first) answers no row.
  const std::string onlySP = Testing::Table(Dim("carteira.nome"), kFaturamento, "", "", Testing::kOnlySP);
  Load(Testing::Report({kSalesTable, onlySP}), [](TMDPageSubDataSet& sub) {
    // Every query is answered except the one whose name ends in SUBRS_1, which is left without
    // rows.
    if (!sub.GetName().ends_with("SUBRS_1")) Testing::AnswerQuery(sub);
  });
  const std::string sheets = Sheets();
  // WriteTable leaves before it opens a sheet, so the number 2 is not used up and no empty
  // worksheet appears.
  EXPECT_EQ(sheets.find("Plan2"), std::string::npos) << sheets;
  EXPECT_NE(sheets.find("Plan1"), std::string::npos) << sheets;
}

TEST_F(RawRenderer, ABodyCellThatIsNoTableFailsTheRunAndTheWorkbookIsStillEnded) {
  const std::string chart = "<graph StyleName=\"Metro\" Height=\"100\"><areas><categories>" + Dim("carteira.uf") +
                            "</categories><values>" + kFaturamento + "</values></areas></graph>";
  // The table stands before the chart, so a full worksheet is already written when the run reaches
  // the item it cannot handle.
  Load(Testing::Report({kSalesTable, chart}));
  TMemoryStream out;
  try {
    renderer->Render(out);
    FAIL() << "no failure";
  } catch (const Exception& e) {
    // Caught by hand rather than with EXPECT_THROW so that the text can be checked: the prefix
    // from WriteWorksheets followed by the cast error's own message.
    EXPECT_EQ(e.Message(), "Error rendering:Invalid class typecast");
  }
  // The flag is cleared by the destructor of the guard in Run, so it falls also when an exception
  // leaves.
  EXPECT_FALSE(renderer->IsRendering());
  // The output inflates to its end, which shows that the zlib stream was closed too, not just the
  // XML.
  EXPECT_TRUE(Testing::Inflated(out.ToString()).ends_with("</Table></Worksheet></Workbook>"));
}

TEST_F(RawRenderer, TheCallbackRunsEveryThousandRowsAndACancelStopsTheRun) {
  Load(Testing::Report({Testing::Table(Dim("carteira.nome"), kFaturamento)}),
       [](TMDPageSubDataSet& sub) { Testing::AnswerRows(sub, 2500); });
  int calls = 0;
  renderer->SetCallback([&] { ++calls; });
  const std::string sheets = Sheets();
  // 2500 rows pass the mark at 1000 and at 2000; the remaining 500 give no call.
  EXPECT_EQ(calls, 2);
  // The rows are numbered from 0, so 2499 is the last, and finding it shows that the callback did
  // not cut the run short.
  EXPECT_NE(sheets.find(Row(S("Nome 2499") + N("2499"))), std::string::npos);

  // Throwing from the callback is how a cancel gets out of the row loop. The second Render counts
  // from zero again, so the throw comes at its own 1000th row.
  renderer->SetCallback([] { throw Exception("cancelado"); });
  TMemoryStream out;
  EXPECT_THROW(renderer->Render(out), Exception);
  const std::string cut = Testing::Inflated(out.ToString());
  EXPECT_TRUE(cut.ends_with("</Workbook>"));
  size_t rows = 0;
  // Each search starts one character after the last hit, which counts the opening tags without
  // building the rows.
  for (size_t at = cut.find("<Row>"); at != std::string::npos; at = cut.find("<Row>", at + 1)) ++rows;
  // The callback follows the writing of a row, so the 1000th row is in the output when the
  // exception leaves.
  EXPECT_EQ(rows, 1u + 1000u) << "the header and the rows before the cancel";
}

// Two breaks of different depth, three fields against one, so that the choice between them can be
// told apart by both its label and its effect.
std::string BrokenTable() {
  return Testing::Table(Dim("carteira.nome"), kFaturamento,
                        Testing::Break(Dim("carteira.uf", "caption=\"UF\"") +
                                       Dim("carteira.codigo", "caption=\"Código\"") +
                                       Dim("carteira.nome", "caption=\"Nome\"")) +
                            Testing::Break(Dim("carteira.uf", "caption=\"UF\"")));
}

TEST_F(RawRenderer, TheBreakFieldCountsItselfInItsPositionAndItsChoiceSwitchesBreaksForTheRun) {
  Load(Testing::Report({BrokenTable()}));
  TMemoryStream stream;
  renderer->GetParameterModel(stream, false);
  // The stream stands at its end after the model is written and must go back to the start before
  // it is read.
  stream.SetPosition(0);
  TMDPromptInfo info;
  info.LoadFromStream(stream);
  TkuvRecordset model;
  TMemoryStream text(info.ParamsModel);
  model.LoadFromStream(text, true);
  model.First();
  TMDTableLayout& table = TableItem();
  const int32_t index = model.FieldIndex(table.GetName() + "_breaks");
  ASSERT_GE(index, 0);
  const TKUVSymbolDef& field = model.FieldDef(index);
  // The index counts from 0 and the order includes the field itself, hence the + 1.
  EXPECT_EQ(field.Order, index + 1) << "the fields before it and itself";
  // Each break is one choice, keyed by its position and labelled with its fields' captions, joined
  // by commas and a final "e".
  EXPECT_EQ(field.LookupSource, std::string("list:'0','UF, Código e Nome';'1','UF';"_w));
  EXPECT_EQ(field.GetCaption(), "Quebrar por:");
  EXPECT_EQ(field.Size(), 1024);

  // The answer has the form of a quoted list in parentheses, here holding only the second break's
  // key.
  model.SetFieldFromVariant(index, Variant(std::string("('1')")));
  model.Update();
  // The changed model goes straight into the renderer's prompt info, in place of a call to
  // SetParameters.
  renderer->PromptInfo().ParamsModel = model.SaveToString();
  // Rendered for its effect only: the choices are applied to the table's breaks during the run, so
  // they can be asked afterwards.
  Rendered();
  EXPECT_FALSE(table.GetBreak(0).InForce());
  EXPECT_TRUE(table.GetBreak(1).InForce());
}

// ---- cells by field type ---------------------------------------------------------------------------

class RawCells : public SeparatorsTest {};

TEST_F(RawCells, EachFieldTypeGivesItsCellKind) {
  SetDecimalSeparator(',');
  const struct {
    Testing::TFieldColumn Field;
    Variant Value;
    std::string Cell;
  } cases[] = {
      {{"INTEIRO", 'N', 9, 0}, Variant(1234), N("1234")},
      {{"REAL", 'N', 15, 2}, Variant(-0.5), N("-0.5")},
      {{"MOEDA", 'M', 0, 2}, Variant::FromCurrency(12.25), N("12.25")},
      {{"DATA", 'D', 10, 0}, Variant::FromDate(EncodeDate(2024, 3, 5)),
       R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell>)"},
      {{"MOMENTO", 'H', 10, 0}, Variant::FromDate(EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 45)),
       R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">2024-03-05T13:07:09.045</Data></Cell>)"},
      {{"ANTIGA", 'H', 10, 0}, Variant::FromDate(-1), S("29/12/1899")},
      {{"SIM", 'B', 0, 0}, Variant(true), R"(<Cell><Data ss:Type="Boolean">1</Data></Cell>)"},
      {{"NAO", 'B', 0, 0}, Variant(false), R"(<Cell><Data ss:Type="Boolean">0</Data></Cell>)"},
      {{"FOTO", 'I', 12, 0}, Variant(std::string("abc")), "<Cell></Cell>"},
      {{"NULO", 'A', 20, 0}, Variant(), "<Cell></Cell>"},
      {{"TEXTO", 'A', 20, 0}, Variant(std::string("a&b<c>\t\x01\xE9")), S("a&amp;b&lt;c&gt;\t\xC3\xA9")},
  };
  for (const auto& c : cases) {
    auto view = Testing::MakeView(Testing::MakeRecordset({c.Field}, {{c.Value}}));
    TMemoryStream out;
    TMDRawSheetWriter writer(out);
    writer.FieldCell(view->Fields(0));
    // No head or table was begun, so the output is the cell alone followed by the closing tag that
    // Finish adds.
    writer.Finish();
    EXPECT_EQ(out.ToString(), c.Cell + "</Workbook>") << c.Field.Name;
  }
}

}  // namespace
}  // namespace kuv::Reports
