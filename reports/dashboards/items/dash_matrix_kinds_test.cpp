// The KPI table, matrix chart, matrix list and matrix title items, and the
// factories of the matrix kinds.
#include <gtest/gtest.h>

#include "dimmod/md_kpi.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_universe.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/dash_kpi_table_view.h"
#include "reports/dashboards/items/dash_matrix_card_view.h"
#include "reports/dashboards/items/dash_matrix_chart_view.h"
#include "reports/dashboards/items/dash_matrix_fixture_for_tests.h"
#include "reports/dashboards/items/dash_matrix_list_view.h"
#include "reports/dashboards/items/dash_matrix_samples.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports::Testing {
namespace {

// Keeps the order of the columns, so a comparison with the result checks their sequence as well as
// their names.
std::vector<std::string> ColumnNames(const TCubeGridAxisArea& area) {
  std::vector<std::string> names;
  for (int i = 0; i < area.Count(); ++i) names.push_back(area.Columns(i).FieldName);
  return names;
}

// ---- KPI table ----------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TKPITableRunner : public TRunnerOf<TMDODashKPITableView> {
 public:
  using TRunnerOf<TMDODashKPITableView>::TRunnerOf;
  // Takes the place of the server: each sparkline query gets the same rows, and the counter shows
  // how many queries the table made.
  void ExecuteSparklineQuery(TkuvMDQueryView& view) override {
    ++SparklineRuns;
    AnswerQuery(view, SparklineRows);
  }
  TRows SparklineRows;
  int SparklineRuns = 0;
};
#pragma GCC diagnostic pop

class KPITableTest : public MatrixTest {
 protected:
  // The definitions go into the fixture's universe before a test body runs, so tables made there
  // can look up the sample names.
  KPITableTest() { AddSampleKPIs(universe); }
  TKPITableRunner& NewTable() { return NewItem<TKPITableRunner>(); }
  // Gives one "name|value|target" text per row. The name passes through the cube's display text,
  // while the two numbers are taken raw, so 90.0 reads "90". Walking the rows moves the cursor of
  // the cube's base level.
  static std::vector<std::string> RowTexts(TkuvCube& cube) {
    TkuvRecordset& rows = cube.BaseLevel();
    std::vector<std::string> texts;
    for (rows.First(); !rows.Eof(); rows.Next())
      texts.push_back(cube.DisplayText("KPI_NAME", rows.GetValue("KPI_NAME")) + "|" + rows.GetValue("VALUE").ToString() +
                      "|" + rows.GetValue("TARGET").ToString());
    return texts;
  }
};

// Follows one query row through the whole build: the pair faturamento.value 90 and
// faturamento.target 100 becomes the row "Faturamento|90|100", and the other two KPIs become rows
// of their own in the order they were added.
TEST_F(KPITableTest, ThreeKPIsGiveThreeRowsFromOneQueryRowWithValueTargetBulletAndSparklineColumns) {
  TKPITableRunner& table = NewTable();
  for (const char* name : {"faturamento", "ticket", "quantidade"}) table.AddKPIItem(name);
  table.Rows = {{{"faturamento.target", Variant(100.0)}, {"faturamento.value", Variant(90.0)},
                 {"ticket.target", Variant(50.0)}, {"ticket.value", Variant(55.0)},
                 {"quantidade.target", Variant(7.0)}, {"quantidade.value", Variant(3.0)}}};
  // Two months, with nothing for quantidade.target: the third KPI still gets its sparkline rows,
  // so 3 KPIs times 2 months make the 6 rows expected below.
  table.SparklineRows = {{{"data.mes", Variant(1)}, {"faturamento.target", Variant(40.0)}, {"ticket.target", Variant(20.0)}},
                         {{"data.mes", Variant(2)}, {"faturamento.target", Variant(60.0)}, {"ticket.target", Variant(30.0)}}};
  // Both sets of rows have to be in place by now, since the fixture turns asynchronous queries off
  // and the answers are read while the table opens.
  table.Prepare();
  table.Open();
  std::vector<std::string> members;
  for (int m = 0; m < table.Query().GetMemberCount(); ++m) members.push_back(table.Query().GetMember(m).RawExpression);
  // The query names the target before the value for each KPI, whereas the grid's columns show
  // VALUE before TARGET.
  EXPECT_EQ(members, (std::vector<std::string>{"faturamento.target", "faturamento.value", "ticket.target", "ticket.value",
                                               "quantidade.target", "quantidade.value"}));
  TMDODashMatrix& grid = table.Grid();
  // Comparing typeid asks for this exact class; a class derived from it would not pass.
  EXPECT_EQ(typeid(grid), typeid(TMDODashMatrixLight));
  EXPECT_FALSE(grid.Content().UseColumnRanges) << "each bullet scales on its own";
  EXPECT_EQ(ColumnNames(grid.RowAxis().FieldsArea()), std::vector<std::string>{"KPI_NAME"});
  const TCubeGridAxisArea& measures = grid.ColumnAxis().MeasuresArea();
  EXPECT_EQ(ColumnNames(measures), (std::vector<std::string>{"VALUE", "TARGET", "BULLET", "SPARKLINE"}));
  // The value and the target read in the reader's form: grouped, with cents.
  for (int c : {0, 1}) EXPECT_EQ(measures.MeasureColumns(c).Measures(0).DisplayFormat(), "#,##0.00");
  // The cast to a reference throws when column 2 is of another kind, which fails the test before
  // its fields are read.
  const auto& bullet = dynamic_cast<const TCubeGridAxisBulletColumn&>(measures.Columns(2));
  EXPECT_EQ(bullet.TargetField, "TARGET");
  EXPECT_EQ(bullet.ValueField, "VALUE");
  EXPECT_EQ(bullet.Indicator, 2);
  EXPECT_EQ(RowTexts(*grid.Cube()), (std::vector<std::string>{"Faturamento|90|100", std::string("Ticket médio|55|50"_w),
                                                               "Quantidade|3|7"}));
  EXPECT_EQ(grid.Cube()->Schema().GetItem(grid.Cube()->Schema().IndexOf("TARGET")).GetCaption(), "Meta");
  EXPECT_EQ(grid.Cube()->Schema().GetItem(grid.Cube()->Schema().IndexOf("VALUE")).GetCaption(), "Atual");
  const auto& sparkline = dynamic_cast<TCubeGridAxisSparklineColumn&>(measures.Columns(3));
  EXPECT_EQ(sparkline.GraphType, TCubeGridAxisGraphColumn::kLineWithArea);
  EXPECT_EQ(sparkline.Indicator, 1);
  EXPECT_EQ(table.SparklineRuns, 3) << "one private query per KPI";
  EXPECT_EQ(sparkline.Cube()->BaseLevel().RecordCount(), 6) << "two months of each KPI (the third's null)";
  // A finished build has to leave drawing switched on.
  EXPECT_TRUE(grid.Redrawing());
}

// Puts a KPI that exists before one that does not, so the failure comes from the second item. For
// "sumido" the text is "KPI sumido not found".
TEST_F(KPITableTest, AnUnknownKPIFailsTheBuildWithTheLookupsText) {
  for (const std::string name : {"", "sumido"}) {
    TKPITableRunner& table = NewTable();
    table.AddKPIItem("faturamento");
    try {
      // The call may throw for such a name. The exception is swallowed because the subject here is
      // the later build, which meets the name again.
      table.AddKPIItem(name);
    } catch (const Exception&) {  // the name stays with the item
    }
    // One row without values answers the main query, so the build has a result to work on and does
    // not end early for lack of rows.
    table.Rows = {{}};
    table.Prepare();
    try {
      table.Open();
      // FAIL records the failure and returns from the test; it throws nothing, so the handler
      // below cannot take it for the expected error.
      FAIL() << "built with '" << name << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "KPI " + name + " not found");
    }
    // Drawing must be on again after an exception too, or the grid would stay frozen.
    EXPECT_TRUE(table.Grid().Redrawing());
  }
}

// Saves a table, loads the text into a second one and saves that: equal texts show that nothing
// written is lost on reading. The name of the second item is checked as well, because two saves
// could agree while both lack it.
TEST_F(KPITableTest, ItsElementKeepsItsKPIItems) {
  TKPITableRunner& table = NewTable();
  table.AddKPIItem("faturamento");
  table.AddKPIItem("ticket");
  const std::string saved = SaveToXMLText(table, "dash.kpitable");
  TKPITableRunner& again = NewTable();
  MatrixTest::Load(again, saved);
  // Stops the test here when the count is wrong, since Item(1) is read next.
  ASSERT_EQ(again.Items().Count(), 2);
  EXPECT_EQ(dynamic_cast<TMDTableLayoutKPITable&>(*again.Items().Item(1)).KPIItem().KPIName(), "ticket");
  EXPECT_EQ(SaveToXMLText(again, "dash.kpitable"), saved);
}

// ---- matrix chart ---------------------------------------------------------------

const std::string kChart =
    R"x(<dash.matrixchart name="C"><cols><item expression="sum(venda.valor)" exprtype="1"/></cols>)x"
    R"x(<rows><item expression="cliente.uf" exprtype="0"/></rows>)x";

// Two rows keyed by the same expressions as the items of kChart, for tests that need a result with
// rows.
const TRows kByState = {{{"cliente.uf", Variant("SP")}, {"sum(venda.valor)", Variant(10.0)}},
                        {{"cliente.uf", Variant("RJ")}, {"sum(venda.valor)", Variant(5.0)}}};

class MatrixChartTest : public MatrixTest {
 protected:
  // The given text goes after the column and row items, and the closing tag is added here, so
  // callers pass whole child elements such as legends or options.
  TMatrixRunner<TMDODashMatrixChartView>& NewChart(const std::string& rest) {
    return NewMatrix<TMDODashMatrixChartView>(kChart + rest + "</dash.matrixchart>");
  }
};

// Builds three charts, one plain, one with a colour field and one with a comparison, and looks at
// option bit 4 of each grid. Preparing is enough for this; no query has to be opened.
TEST_F(MatrixChartTest, TheLegendShowsOnlyWithColoursOrComparisons) {
  auto& plain = NewChart("");
  plain.Prepare();
  EXPECT_EQ(typeid(*plain.Grid()), typeid(TMDODashMatrixGraph));
  EXPECT_EQ(plain.Grid()->Options() & 4, 0);
  EXPECT_TRUE(plain.Grid()->CompactMode()) << "one fact down the left against one field";

  auto& coloured = NewChart(R"x(<legends><color><item expression="produto.categoria" exprtype="0"/></color></legends>)x");
  // The column item has position 0 and the row item 1, so the colour field is appended at 2.
  EXPECT_EQ(coloured.Items().IndexOf(coloured.Legend()->Colors->Item(0)), 2) << "the query selects the colour field";
  coloured.Prepare();
  EXPECT_EQ(coloured.Grid()->Options() & 4, 4);
  EXPECT_EQ(coloured.Grid()->Legend().DetailArea(TCubeGridLegend::kColourArea).Count(), 1);

  auto& compared = NewChart("");
  // The copy joins the item list but no axis. Its caption is set because the legend's measure
  // columns take theirs from the item.
  TMDCustomDataItem& copy = *compared.Items().AddNew();
  copy.SetExpression("sum(venda.liquido)");
  copy.SetExprType(MDModel::mtFact);
  copy.SetCaption("Anterior");
  compared.ComparisonItemAdded(*compared.ColsItems().Item(0), copy);
  // The column list is empty from here on, yet the measure must still appear, now through the
  // group.
  EXPECT_EQ(compared.ColsItems().Count(), 0) << "the item left its axis for the group";
  ASSERT_EQ(compared.ColsAggregators().Count(), 1);
  compared.Prepare();
  EXPECT_EQ(compared.Grid()->Options() & 4, 4);
  const TCubeGridAxisArea& measures = compared.Grid()->Legend().DetailArea(TCubeGridLegend::kMeasuresArea);
  // The source comes first and its copy second, so "Anterior" is looked up at index 1.
  ASSERT_EQ(measures.Count(), 2);
  EXPECT_EQ(measures.Columns(1).Caption(), "Anterior");
}

TEST_F(MatrixChartTest, BothOptionsAreAlwaysWrittenAndReadAsIntegers) {
  auto& chart = NewChart("");
  const std::string saved = SaveToXMLText(chart, "dash.matrixchart");
  // Searches for one unbroken piece of text, which fixes the order of legends and options, the
  // empty color element and the -1 written for levels that were not set.
  EXPECT_NE(saved.find(R"x(<legends><color/></legends><options><option name="col_detaillevel" value="-1"/>)x"
                       R"x(<option name="row_detaillevel" value="-1"/></options>)x"),
            std::string::npos)
      << saved;
  // The first case reads 2 and 0. In the second, "x" is not an integer and the upper-case name
  // does not match, so both stay -1. The third has a name that neither level answers to.
  const struct {
    const char* Options;
    int32_t Column, Row;
  } cases[] = {{R"x(<option name="col_detaillevel" value="2"/><option name="row_detaillevel" value="0"/>)x", 2, 0},
               {R"x(<option name="col_detaillevel" value="x"/><option name="ROW_DETAILLEVEL" value="1"/>)x", -1, -1},
               {R"x(<option name="other" value="3"/>)x", -1, -1}};
  for (const auto& c : cases) {
    auto& read = NewChart(std::string("<options>") + c.Options + "</options>");
    EXPECT_EQ(read.ColumnDetailLevel, c.Column) << c.Options;
    EXPECT_EQ(read.RowDetailLevel, c.Row) << c.Options;
  }
  // The comparison starts from the saved text and not from the literal, since saving may write
  // more than the short form given here.
  auto& again = NewChart(R"x(<legends><color><item expression="produto.categoria" exprtype="0"/></color></legends>)x");
  const std::string first = SaveToXMLText(again, "dash.matrixchart");
  EXPECT_EQ(SaveToXMLText(NewMatrix<TMDODashMatrixChartView>(first), "dash.matrixchart"), first);
}

// The same chart runs with and without rows. The fixed column level 0 reaches the grid only in the
// second round; in the first the grid keeps its initial -1.
TEST_F(MatrixChartTest, DetailLevelsAreSetOnlyWhenTheQueryHasRows) {
  for (const bool rows : {false, true}) {
    auto& chart = NewChart(R"x(<options><option name="col_detaillevel" value="0"/></options>)x");
    if (rows) chart.Rows = kByState;
    chart.Prepare();
    chart.Open();
    EXPECT_EQ(chart.Grid()->ColumnAxis().DetailLevel(), rows ? 0 : -1);
    // The element names no row level, so this holds in both rounds, with rows as well.
    EXPECT_EQ(chart.Grid()->RowAxis().DetailLevel(), -1) << "-1 leaves the grid's own";
  }
}

// Registers a point by hand, as nothing is drawn here, and follows it from unselected to selected.
TEST_F(MatrixChartTest, OnlySelectedPointsGiveConditions) {
  auto& chart = NewChart("");
  chart.Rows = kByState;
  chart.Prepare();
  chart.Open();
  // The query has returned two rows, but readiness depends on registered points and there are none
  // yet.
  EXPECT_FALSE(chart.IsReady());
  TDataPoints& points = chart.Grid()->Content().DataPoints;
  TBlockValues block;
  block.Names = {"UF"};
  block.Values = {{Variant("SP")}};
  // Add returns the new point, so its expressions can be set at once. They differ from the display
  // name "UF" on purpose: the context pair has to carry "cliente.uf".
  points.Add({0, 0, 5, 5}, {"UF"}, 0, block).Expressions = {"cliente.uf"};
  EXPECT_TRUE(chart.IsReady());
  ASSERT_EQ(chart.Count(), 1);
  // The section exists and is empty. An unselected point thus counts for readiness but adds no
  // condition.
  EXPECT_EQ(chart.Get(0)->Count(), 0) << "a point not selected gives no pair";
  points.Items(0).Selected = true;
  // The section is fetched again because its pairs are gathered when it is asked for; one taken
  // before the selection would not show it.
  ASSERT_EQ(chart.Get(0)->Count(), 1);
  EXPECT_EQ(chart.Get(0)->GetName(0), "cliente.uf");
  EXPECT_EQ(chart.Get(0)->GetValue(0).ToString(), "SP");
  // Index 1 lies past the single point and gives an empty section, which callers can use without a
  // null check.
  EXPECT_EQ(chart.Get(1)->Count(), 0);
}

// ---- matrix list and title ---------------------------------------------------------

TEST_F(MatrixTest, AMatrixListShowsItsColsItemsAsAListWithoutFacts) {
  // The second item is a fact and hidden, which tests both rules at once: it still becomes a row
  // field, making 2, and the cube gets no fact from it.
  auto& list = NewMatrix<TMDODashMatrixListView>(
      R"x(<dash.matrixlist name="L"><cols><item expression="cliente.nome" exprtype="0"/>)x"
      R"x(<item expression="sum(venda.valor)" exprtype="1" visible="0"/></cols></dash.matrixlist>)x");
  list.Prepare();
  EXPECT_TRUE(list.Grid()->ListLayout());
  EXPECT_EQ(list.Grid()->RowAxis().FieldsArea().Count(), 2) << "every cols item, shown or not, is a field";
  EXPECT_TRUE(list.Grid()->Cube()->FactNames().empty());
  EXPECT_EQ(list.GetTypeName(), "dash.matrixlist");
}

TEST_F(MatrixTest, AMatrixTitleShowsTiles) {
  auto& title = NewMatrix<TMDODashMatrixCardView>(R"x(<dash.matrixtitle name="T"/>)x");
  // Checked without preparing the item: the grid already exists once the element is loaded.
  EXPECT_EQ(typeid(*title.Grid()), typeid(TMDODashMatrixTitle));
  EXPECT_EQ(title.Grid()->DisplayMode(), TkuvCubeGrid::kTitleMode);
  EXPECT_EQ(title.GetTypeCaption(), "Ficha");
}

TEST_F(MatrixTest, EachMatrixKindIsMadeByItsElementName) {
  // The factories have to be registered before an item can be created by its element name.
  StartDashboardItemsOnce();
  const struct {
    const char* Element;
    const char* ClassName;
  } kinds[] = {{"dash.matrix", "TMDODashMatrixView"},           {"dash.kpitable", "TMDODashKPITableView"},
               {"dash.matrixchart", "TMDODashMatrixChartView"}, {"dash.matrixlist", "TMDODashMatrixListView"},
               {"dash.matrixtitle", "TMDODashMatrixCardView"}};
  for (const auto& kind : kinds) {
    const IntfPtr<IMDPageItem> item = CreatePageItem(kind.Element, dashboard);
    // Ends the test when a factory is missing, because the pointer is used right after.
    ASSERT_TRUE(item) << kind.Element;
    EXPECT_EQ(item->GetObject()->ClassName(), kind.ClassName);
    // The element name that made the item must be the one it reports, or a saved item would be
    // read back as another kind.
    EXPECT_EQ(dynamic_cast<TMDOCustomDashPanel&>(*item->GetObject()).GetTypeName(), kind.Element);
  }
}

}  // namespace
}  // namespace kuv::Reports::Testing
