// Charts on the page: filling a chart from records (series found by key,
// sorted categories, the values items' captions where a field is missing)
// over small in-memory data sets, and placing the picture over a report's
// page dataset answered from a few sales.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/graphics/metafile.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_graph_chart.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/pages/gm_graphic_object.h"

namespace kuv::Reports {
namespace {

using Charts::TChart;

// Checks FillGraphChart and TMDDocRenderer::RenderGraph with two fixtures, the second built on the
// first. GraphRender makes a chart item on a bare document with Graph, runs it over an in-memory
// recordset with Fill, and compares the text that Shown makes of the chart. GraphPage loads a
// whole report into the same document, opens its page data set with canned answers, and then calls
// RenderGraph directly. Its tests call Load first, since the renderer and the graph pointer are
// empty until then, and check the return code, the rectangle, the drawn objects and where the data
// set stands.
Variant Text(const char* text) { return Variant(std::string(text)); }

// What a chart shows: per series its title and its points as "label=value at place".
std::vector<std::string> Shown(const TChart& chart) {
  // A vertical series keeps its value in Y and its category place in X; a horizontal one swaps
  // them. Reading through ValuesVertical lets bar and column charts be compared in the same text
  // form, such as "SP=10@2" for 10 at the third place, counted from 0.
  std::vector<std::string> shown;
  for (int s = 0; s < chart.SeriesCount(); ++s) {
    const Charts::TChartSeries& series = chart.Series(s);
    std::string line = series.Title + ":";
    for (int p = 0; p < series.Count(); ++p) {
      const Charts::TChartValue& v = series.Value(p);
      line += " " + series.Value(p).Label + "=" + FloatToStr(series.ValuesVertical() ? v.Y : v.X) + "@" +
              FloatToStr(series.ValuesVertical() ? v.X : v.Y);
    }
    shown.push_back(line);
  }
  return shown;
}

class GraphRender : public ::testing::Test, private Testing::TProgramBesideHost {
 protected:
  GraphRender() {
    Testing::StartReportUnits();
    document.SetUniverse(&universe);
  }
  // A chart of the master page whose items read these fields.
  TMDGraphLayout& Graph(std::initializer_list<const char*> series, std::initializer_list<const char*> categories,
                        std::initializer_list<const char*> values) {
    // The fixture member keeps a reference to the page item, because the graph returned below is
    // an object inside it.
    item = document.MasterPage().AddItemOfType("base.graph");
    auto& graph = *dynamic_cast<TMDGraphLayout*>(item->GetObject());
    const std::pair<TMDDataItemList*, std::initializer_list<const char*>> lists[] = {
        {&graph.GetSeries(), series}, {&graph.GetCategories(), categories}, {&graph.GetValues(), values}};
    for (const auto& [list, fields] : lists) {
      for (const char* field : fields) {
        TMDCustomDataItem& added = *list->AddNew();
        // The "c_" prefix keeps captions apart from field names, so an expected text shows which
        // of the two the chart used.
        added.SetCaption(std::string("c_") + field);
        added.ResultFieldName = field;
      }
    }
    return graph;
  }
  std::unique_ptr<TChart> Fill(TMDGraphLayout& graph, TDataSet& rows) {
    // The callback counts in steps how often the filling code reports an advanced data set, the
    // same hook the renderer uses to record its progress.
    return FillGraphChart(graph, rows, 300, 200, [this](TDataSet&) { ++steps; });
  }

  // Declared before document, so it is destroyed after the document that was given its address.
  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  IntfPtr<IMDPageItem> item;
  int steps = 0;
};

// The key is both series fields together: "pago"/"1" joins the series "PAGO - 1", though a record
// of another series lies between, while "PAGO"/"2" opens a third. The title keeps the spelling of
// the first record. Places come from the sorted categories MG, RJ, SP, which gives 0, 1 and 2.
TEST_F(GraphRender, RecordsOfOneSeriesKeyFeedOneSeriesWhateverLiesBetween) {
  TMDGraphLayout& graph = Graph({"SITUACAO", "LOJA"}, {"UF"}, {"VALOR"});
  auto rows = Testing::MakeView(Testing::MakeRecordset(
      {{"SITUACAO", 'A', 10, 0}, {"LOJA", 'A', 4, 0}, {"UF", 'A', 2, 0}, {"VALOR", 'N', 8, 2}},
      {{Text("PAGO"), Text("1"), Text("SP"), Variant(10.0)},
       {Text("ABERTO"), Text("1"), Text("RJ"), Variant(4.0)},
       {Text("pago"), Text("1"), Text("RJ"), Variant(3.0)},  // the key ignores ASCII case
       {Text("PAGO"), Text("2"), Text("MG"), Variant(1.0)}}));
  const auto chart = Fill(graph, *rows);
  EXPECT_EQ(Shown(*chart), (std::vector<std::string>{"PAGO - 1: SP=10@2 RJ=3@1", "ABERTO - 1: RJ=4@1",
                                                      "PAGO - 2: MG=1@0"}));
  // Four records read twice make eight steps.
  EXPECT_EQ(steps, 8) << "each record of both passes";
  EXPECT_TRUE(rows->Eof());
  EXPECT_EQ(chart->Series(0).Marks.Visible, false);
}

// The two category fields form one label joined by a carriage return. Santos comes twice and
// shares place 2, but its values 1 and 4 stay two points and are not summed. With no series item
// there is one series, whose title is empty, so the expected text starts with a colon.
TEST_F(GraphRender, RepeatedCategoriesAreOneAndSortedWithoutSeriesItemsOneUntitledSeries) {
  TMDGraphLayout& graph = Graph({}, {"UF", "CIDADE"}, {"VALOR"});
  auto rows = Testing::MakeView(Testing::MakeRecordset(
      {{"UF", 'A', 2, 0}, {"CIDADE", 'A', 20, 0}, {"VALOR", 'N', 8, 2}},
      {{Text("SP"), Text("Santos"), Variant(1.0)},
       {Text("RJ"), Text("Rio"), Variant(2.0)},
       {Text("SP"), Text("Santos"), Variant(4.0)},
       {Text("MG"), Text("BH"), Variant(8.0)}}));
  const auto chart = Fill(graph, *rows);
  EXPECT_EQ(Shown(*chart),
            (std::vector<std::string>{": SP\rSantos=1@2 RJ\rRio=2@1 SP\rSantos=4@2 MG\rBH=8@0"}));
}

// A numeric category reads as a table cell shows it: by its item's display
// format, in the display locale, and sorts by that text.
TEST_F(GraphRender, ANumericCategoryReadsInItsDisplayFormatAndLocale) {
  // The locale must be in force before Fill, where the labels are formatted: 1090.5 then reads
  // 1.090,50.
  const TDisplayLocaleScope brazil("pt_BR");
  TMDGraphLayout& graph = Graph({}, {"MES", "META"}, {"VALOR"});
  // The padding decides the order, since the sort is by text: "02" comes before "10", whereas a
  // bare "2" would come after it.
  graph.GetCategories().Item(0)->SetDisplayFormat("00");
  graph.GetCategories().Item(1)->SetDisplayFormat("#,##0.00");
  auto rows = Testing::MakeView(Testing::MakeRecordset(
      {{"MES", 'N', 2, 0}, {"META", 'N', 10, 2}, {"VALOR", 'N', 8, 2}},
      {{Variant(10), Variant(1090.5), Variant(1.0)}, {Variant(2), Variant(12000.0), Variant(2.0)}}));
  const auto chart = Fill(graph, *rows);
  EXPECT_EQ(Shown(*chart), (std::vector<std::string>{": 10\r1.090,50=1@1 02\r12.000,00=2@0"}));
}

// NENHUM is not a field of the recordset, so each values item gives a category named by its own
// caption. Sorted, c_QTD takes place 0 and c_VALOR place 1, while the points stay in the order of
// the items.
TEST_F(GraphRender, AFieldTheDataSetLacksReadsAsTheValuesItemsCaption) {
  // Two values items and the "measures" category they bring: a category each.
  TMDGraphLayout& graph = Graph({}, {}, {"VALOR", "QTD"});
  ASSERT_EQ(graph.GetCategories().Count(), 1);
  graph.GetCategories().Item(0)->ResultFieldName = "NENHUM";
  // Horizontal bars put the values on X, which the ValuesVertical check below confirms.
  graph.SetSeriesType(stHorzBar);
  auto rows = Testing::MakeView(
      Testing::MakeRecordset({{"VALOR", 'N', 8, 2}, {"QTD", 'N', 4, 0}}, {{Variant(5.0), Variant(2.0)}}));
  const auto chart = Fill(graph, *rows);
  EXPECT_EQ(Shown(*chart), (std::vector<std::string>{": c_VALOR=5@1 c_QTD=2@0"}));
  EXPECT_FALSE(chart->Series(0).ValuesVertical());
  EXPECT_EQ(chart->BottomAxis.Title.Caption, "c_VALOR,c_QTD") << "set up from the item";
}

// The value field is text here, and "muito" cannot be read as a number; the fill has to raise
// instead of plotting a zero or skipping the record.
TEST_F(GraphRender, AValueThatIsNoNumberRaises) {
  TMDGraphLayout& graph = Graph({}, {"UF"}, {"VALOR"});
  auto rows = Testing::MakeView(
      Testing::MakeRecordset({{"UF", 'A', 2, 0}, {"VALOR", 'A', 8, 0}}, {{Text("SP"), Text("muito")}}));
  EXPECT_THROW(Fill(graph, *rows), Exception);
}

// ---- on the page ----------------------------------------------------------------------------

const std::string kSalesChart = "<graph StyleName=\"Metro\" Height=\"100\"><areas><categories>" +
                                Testing::Dim("carteira.uf") + "</categories><values>" + Testing::kFaturamento +
                                "</values></areas></graph>";

// Sets up by hand the parts of a run that RenderGraph relies on: a preview page measured in
// pixels, a body bottom and an open page data set. No page loop runs, so a test sets BodyBottom
// itself to choose whether the chart fits.
class GraphPage : public GraphRender {
 protected:
  void Load() {
    TMemoryStream stream(Testing::Report({kSalesChart}));
    document.LoadFromStream(stream);
    renderer = std::make_unique<TMDDocRenderer>(&document);
    renderer->Preview = std::make_unique<TMDPreviewEx>();
    renderer->Preview->Clear();
    renderer->Preview->Canvas().DefaultMeasurement = gmPixels;
    renderer->BodyBottom = 1000;
    TMDPageDataSet& dataSet = renderer->PageDataSet();
    dataSet.SetPage(&document.MasterPage());
    // Set before Open, so that the queries are answered from the sample sales.
    dataSet.Runner = [](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub); };
    dataSet.Open();
    ASSERT_EQ(dataSet.ErrorText, "");
    // Follows Open, as in RenderPages, where the views are opened over data that has already
    // arrived.
    renderer->OpenRecordViews();
    IntfPtr<IMDPageItem> cell = document.MasterPage().GetBodyTable()->GetRow(0)->GetCol(0)->GetItem();
    ASSERT_TRUE(cell);
    graph = dynamic_cast<TMDGraphLayout*>(cell->GetObject());
    ASSERT_NE(graph, nullptr);
    // A 2:1 item makes the expected heights easy to work out: half the width of the cell.
    graph->SetBounds(0, 0, 200, 100);
  }
  int32_t ObjectCount() { return renderer->Preview->CurrentPageObject().ObjectCount(); }

  // A member of the derived fixture, so it is destroyed before the document it was built with.
  std::unique_ptr<TMDDocRenderer> renderer;
  TMDGraphLayout* graph = nullptr;
};

// The item is 200 x 100; in a cell 300 wide the chart is 150 high.
TEST_F(GraphPage, AChartFillsItsCellsWidthInItsProportionsAndLeavesItsDataAtTheEnd) {
  Load();
  TRect rect{10, 40, 310, 40};
  EXPECT_EQ(renderer->RenderGraph(rect, *graph), 1);
  EXPECT_EQ(rect.Bottom, 190);
  ASSERT_EQ(ObjectCount(), 1);
  auto* picture = dynamic_cast<TGmGraphicObject*>(&renderer->Preview->CurrentPageObject().Object(0));
  ASSERT_NE(picture, nullptr);
  // Stretched one pixel past the chart's size, as the page's pictures are.
  const TGmExtRect& bounds = picture->Bounds();
  // Multiplying by 96 turns the stored bounds back into pixels.
  EXPECT_EQ(std::lround(double(bounds.Left * 96)), 10);
  EXPECT_EQ(std::lround(double(bounds.Top * 96)), 40);
  EXPECT_EQ(std::lround(double(bounds.Right * 96)), 311);
  EXPECT_EQ(std::lround(double(bounds.Bottom * 96)), 191);
  ASSERT_NE(dynamic_cast<TMetafile*>(picture->Graphic()), nullptr);
  EXPECT_EQ(picture->Graphic()->Width(), 300);
  EXPECT_EQ(picture->Graphic()->Height(), 150);
  EXPECT_TRUE(renderer->PageDataSet().Eof()) << "a flow over the same data draws nothing more";
}

TEST_F(GraphPage, AChartThatDoesNotFitMovesWholeAndOneWithoutDataPlacesNothing) {
  Load();
  renderer->Preview->Canvas().TextOut("ocupada", gmPixels, 0, 0);  // the page has content
  // The chart would end at 190, one pixel past this bottom. As the page already holds the text,
  // the answer is 2, to move on, and the chart is not shrunk.
  renderer->BodyBottom = 189;
  TRect rect{10, 40, 310, 40};
  EXPECT_EQ(renderer->RenderGraph(rect, *graph), 2);
  EXPECT_EQ(ObjectCount(), 1) << "nothing drawn";
  EXPECT_FALSE(renderer->PageDataSet().Eof()) << "its records wait for the next page";

  // With room again, the fit check, which comes before the data checks, no longer answers 2, so
  // the zeros below come from the data path: first an empty one, then one that leads to no usable
  // data set.
  renderer->BodyBottom = 1000;
  graph->SetDataSetPath("");
  EXPECT_EQ(renderer->RenderGraph(rect, *graph), 0);
  graph->SetDataSetPath("ROOTXSUBRS_9");
  EXPECT_EQ(renderer->RenderGraph(rect, *graph), 0);
  EXPECT_EQ(ObjectCount(), 1);
}

}  // namespace
}  // namespace kuv::Reports
