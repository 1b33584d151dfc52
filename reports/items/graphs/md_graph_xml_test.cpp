// The chart item's XML: a chart in a page body is written, read and
// written again to the same bytes; a hand-written element reads as its
// table says; damaged copies end in a message, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "reports/items/graphs/md_graph_fixture_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using Testing::AddGraphItem;
using Testing::ReadBody;
using Testing::TTestPage;
using Testing::WriteBody;


// Looks only at the first cell of the first row, where the fixture and the texts here put their
// chart. Gives null when the cell is empty or holds an item of another class, so the tests assert
// the result before using it.
TMDGraphLayout* GraphOf(TTestPage& page) {
  const IntfPtr<IMDPageItem> item = page.Body->Row(0).GetCol(0)->GetItem();
  return item ? dynamic_cast<TMDGraphLayout*>(item->GetObject()) : nullptr;
}

// A chart with every setting away from its default, the series kind and
// legend position numbers that name none.
void FillGraph(TMDGraphLayout& graph) {
  // Only left and bottom are set, to different numbers: the written sides must read 1, 0, 0, 4, so
  // a mixed-up pair shows.
  graph.Margins().SetLeft(1);
  graph.Margins().SetBottom(4);
  graph.SetEffect3D(true);
  // Markup characters, double quotes and a letter outside ASCII in one attribute value: it comes
  // back unchanged only if writing escapes and reading undoes it.
  graph.SetDescription(std::string("Vendas <&> \"mês\""_w));
  graph.SetShowLegends(true);
  graph.SetShowGridLines(true);
  graph.SetLegendPos(static_cast<TMDGraphLegendPos>(7));
  graph.SetSeriesType(static_cast<TMDGraphLayoutSerieType>(9));
  // A missing DistinctValues reads as true, so only false shows that the attribute itself is
  // carried.
  graph.SetDistinctValues(false);
  graph.SetBounds(0, 0, 300, 333);
  graph.Style(gsTitle).SetFontBold(vlTrue);
  graph.Style(gsLegend).SetBkColor(clSilver);
  AddGraphItem(graph.GetSeries(), "loja.uf", "UF");
  AddGraphItem(graph.GetCategories(), "produto.nome", "Produto");
  AddGraphItem(graph.GetValues(), "vendas.valor", "Valor");
  // Nothing in this function names a "measures" item, yet the round-trip test expects one,
  // captioned "valores", in the written areas.
  AddGraphItem(graph.GetValues(), "vendas.qtd", std::string("Qtd & mês"_w));
  MDModel::TMDCondition& condition = graph.GetConditions()->AddCondition();
  condition.SetAttribute("loja.uf");
  condition.SetComparison(MDModel::coIn);
  condition.SetValue("('SP','RJ')");
}

class GraphXmlTest : public ::testing::Test {
 protected:
  // The order matters: the factories must be registered before the page can make a "base.graph",
  // and the row and column must exist before the cell takes the item. The bytes are written last,
  // from the filled chart, and are what each test starts from.
  void SetUp() override {
    Testing::RegisterGraphTestFactories();
    source.Body->SetRowCount(1);
    source.Body->Row(0).SetColCount(1);
    const IntfPtr<IMDPageItem> item = source.AddItemOfType("base.graph");
    FillGraph(*dynamic_cast<TMDGraphLayout*>(item->GetObject()));
    source.Body->Row(0).GetCol(0)->SetItem(item.get());
    bytes = WriteBody(source);
  }
  TTestPage source;
  std::string bytes;
};

// Equal bytes alone would not notice a setting that is neither written nor read, so the parts are
// looked for first. Several parts span neighbouring attributes or elements, which fixes their
// order too.
TEST_F(GraphXmlTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  for (const char* part : {"<graph left=\"1\" top=\"0\" right=\"0\" bottom=\"4\" Effect3D=\"1\" StyleName=\"Metro\"",
                           "ShowLegends=\"1\" ShowGridLines=\"1\" LegendPos=\"7\" SeriesType=\"9\" "
                           "DistinctValues=\"0\" Height=\"333\"",
                           "<styles><XAxis ", "<Marks ", "<areas><series><item expression=\"loja.uf\"",
                           "<item expression=\"measures\"", "caption=\"valores\"", "<conditions><condition "})
    EXPECT_NE(bytes.find(part), std::string::npos) << part << "\n" << bytes;
  TTestPage copy;
  // ReadBody answers the error message, empty when the text was read.
  ASSERT_EQ(ReadBody(copy, bytes), "");
  TMDGraphLayout* graph = GraphOf(copy);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->SeriesType(), 9);
  // Kind 9 is kept as a number, but no chart series is built from it, although the chart has two
  // values items.
  EXPECT_EQ(graph->SeriesCount(), 0);
  EXPECT_EQ(WriteBody(copy), bytes);
}

// The text leaves out StyleName, ShowGridLines, DistinctValues and the series area, so the checks
// cover the defaults as well as the values given. The four margins differ so that no two sides can
// be confused.
TEST_F(GraphXmlTest, AHandWrittenElementReadsAsItsTableSays) {
  const std::string text =
      "<bodytable><tr height=\"0\"><td width=\"0\">"
      "<graph left=\"5\" top=\"6\" right=\"7\" bottom=\"8\" Effect3D=\"1\" Description=\"Vendas\" ShowLegends=\"1\""
      " LegendPos=\"2\" SeriesType=\"4\" Height=\"321\">"
      "<styles><Title fontname=\"Arial\" fontsize=\"14\" fontcolor=\"clRed\" bkcolor=\"clNone\"/></styles>"
      "<areas><categories><item expression=\"produto.nome\" caption=\"Produto\"/></categories>"
      "<values><item expression=\"vendas.valor\" caption=\"Valor\"/></values></areas>"
      "</graph></td></tr></bodytable>";
  TTestPage page;
  ASSERT_EQ(ReadBody(page, text), "");
  TMDGraphLayout* graph = GraphOf(page);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Margins().Rect(), (TRect{5, 6, 7, 8}));
  EXPECT_TRUE(graph->Effect3D());
  EXPECT_EQ(graph->StyleName(), "");
  EXPECT_EQ(graph->Description(), "Vendas");
  EXPECT_TRUE(graph->ShowLegends());
  EXPECT_FALSE(graph->ShowGridLines());
  EXPECT_EQ(graph->LegendPos(), glpRight);
  EXPECT_EQ(graph->SeriesType(), stPie);
  EXPECT_TRUE(graph->GetDistinctValues());
  EXPECT_EQ(graph->Height(), 321);
  EXPECT_EQ(graph->Style(gsTitle).GetFontName(), "Arial");
  // The text has no XAxis element, so this style keeps its default font while Title takes the one
  // given.
  EXPECT_EQ(graph->Style(gsXAxis).GetFontName(), "Tahoma");
  EXPECT_EQ(graph->GetSeries().Count(), 0);
  EXPECT_EQ(graph->GetCategories().Item(0)->GetCaption(), "Produto");
  EXPECT_EQ(graph->GetValues().Item(0)->GetExpression(), "vendas.valor");
  // No theme is applied over the item's legend position.
  EXPECT_EQ(graph->Legend.Alignment, Charts::TLegendAlignment::laRight);
  // The font size reaches the chart's own title as well as the item's style. The Metro look would
  // have set 12 points here and the legend to the bottom.
  EXPECT_EQ(graph->Title.Font.Points, 14);
  // One values item and no series items give a single series, of the class that kind 4, stPie,
  // stands for.
  ASSERT_EQ(graph->SeriesCount(), 1);
  EXPECT_EQ(graph->Series(0).ClassName(), "TPieSeries");
  // Settings the text left out are written explicitly: an empty StyleName and DistinctValues as 1.
  const std::string written = WriteBody(page);
  EXPECT_NE(written.find("StyleName=\"\""), std::string::npos);
  EXPECT_NE(written.find("DistinctValues=\"1\""), std::string::npos);
}

// Each case changes one spot in the fixture's bytes and reads the result into a new page. A bad
// DistinctValues or a second child of the same name gives a message; a bad SeriesType or an empty
// margin is read without one.
TEST_F(GraphXmlTest, BadAttributesAndRepeatedChildren) {
  const struct {
    const char* from;
    const char* to;
    std::string message;
  } cases[] = {
      {"DistinctValues=\"0\"", "DistinctValues=\"x\"", std::string("O atributo DistinctValues do elemento graph não tem um valor inteiro válido: x"_w)},
      {"<styles>", "<styles/><styles>", "Found more than one node with name:styles"},
      {"<XAxis ", "<XAxis/><XAxis ", "Found more than one node with name:XAxis"},
      {"<areas>", "<areas/><areas>", "Found more than one node with name:areas"},
      {"<values>", "<values/><values>", "Found more than one node with name:values"},
      // Other attributes fall back.
      {"SeriesType=\"9\"", "SeriesType=\"bar\"", ""},
      {"left=\"1\"", "left=\"\"", ""},
  };
  for (const auto& c : cases) {
    std::string text = bytes;
    const size_t at = text.find(c.from);
    // A case whose text is no longer written stops here; replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::strlen(c.from), c.to);
    TTestPage page;
    EXPECT_EQ(ReadBody(page, text), c.message) << c.to;
    WriteBody(page);  // whatever was read stays usable
  }
  // Height never fails: text that is no number gives the height of a new chart, a number that is
  // too large gives kMaxGraphHeight, and a negative one gives 0.
  const struct {
    const char* value;
    int32_t height;
  } heights[] = {{"x", Charts::TChart().Height()}, {"2147483647", kMaxGraphHeight}, {"-5", 0}};
  for (const auto& h : heights) {
    TTestPage page;
    std::string text = bytes;
    // 12 is the length of Height="333", quotes included. A change of the height in FillGraph must
    // be followed here.
    text.replace(text.find("Height=\"333\""), 12, std::string("Height=\"") + h.value + "\"");
    ASSERT_EQ(ReadBody(page, text), "");
    TMDGraphLayout* graph = GraphOf(page);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->Height(), h.height) << h.value;
  }
}

TEST_F(GraphXmlTest, DamagedBytesEndInAMessage) {
  // The fixed seed repeats the same random sequence on each run, so a failure can be reproduced.
  std::mt19937 random(20261215);
  int failures = 0;
  for (int i = 0; i < 400; ++i) {
    TTestPage page;
    failures += ReadBody(page, test::MutateBytes(bytes, random)).empty() ? 0 : 1;
    // Writing after a failed read checks that a page left half read can still be used.
    WriteBody(page);
  }
  // At least one copy must give a message; otherwise the damage would have missed everything the
  // reader checks.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kuv::Reports
