/*
 * Checks the matrix item from its XML, or items made in code, through to the axes, cubes and
 * queries it builds, and back to XML. NewMatrix loads the XML, Prepare lets the query name its
 * result columns and builds the axes, and Open runs the queries and fills the cubes, so tests of
 * structure alone stop after Prepare and need no rows. Canned rows are put into Rows and AreaRows
 * before Open. Column names are looked up by expression after Prepare, because they belong to the
 * query and not to the XML. Saving is checked on the XML text itself, so a change in attribute or
 * element order can fail these tests.
 */
#include "reports/dashboards/items/dash_matrix_view.h"

#include <gtest/gtest.h>

#include <set>

#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/dash_matrix_fixture_for_tests.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_sparkline_item.h"

namespace kuv::Reports::Testing {
namespace {

// States down the left, months across the top, the sum of sales in the cells.
const std::string kStatesByMonth =
    R"x(<dash.matrix name="M"><cols><item expression="cliente.uf" exprtype="0"/>)x"
    R"x(<item expression="sum(venda.valor)" exprtype="1"/></cols>)x"
    R"x(<rows><item expression="data.mes" exprtype="0"/></rows></dash.matrix>)x";

// There is no row for RJ in month 2. Two states by two months would make four cells, but a cube
// loaded from these rows holds three records, which the tests below count on.
const TRows kSales = {{{"cliente.uf", Variant("SP")}, {"data.mes", Variant(1)}, {"sum(venda.valor)", Variant(10.0)}},
                      {{"cliente.uf", Variant("SP")}, {"data.mes", Variant(2)}, {"sum(venda.valor)", Variant(20.0)}},
                      {{"cliente.uf", Variant("RJ")}, {"data.mes", Variant(1)}, {"sum(venda.valor)", Variant(5.0)}}};

std::vector<std::string> Names(const TCubeGridAxisArea& area) {
  std::vector<std::string> names;
  for (int i = 0; i < area.Count(); ++i) names.push_back(area.Columns(i).FieldName);
  return names;
}

// The name of the first item with this expression. It is meaningful only after Prepare; the "?"
// for an expression that no item has makes a comparison fail with a readable value.
std::string ResultName(TMDODashMatrixView& view, const std::string& expression) {
  for (int i = 0; i < view.Items().Count(); ++i)
    if (view.Items().Item(i)->GetExpression() == expression) return view.Items().Item(i)->ResultFieldName;
  return "?";
}

std::string Saved(TMDODashMatrixView& view) { return SaveToXMLText(view, "dash.matrix"); }

class MatrixViewTest : public MatrixTest {};

TEST_F(MatrixViewTest, ColsItemsGoToTheLeftPaneAndRowsItemsToTheTopPaneOfAPlainTableGrid) {
  auto& view = NewMatrix(kStatesByMonth);
  view.Rows = kSales;
  view.Prepare();
  view.Open();
  TMDODashMatrix& grid = *view.Grid();
  // typeid compares the exact class, so a derived grid such as the light one would fail here where
  // a dynamic_cast would pass.
  EXPECT_EQ(typeid(grid), typeid(TMDODashMatrix));
  EXPECT_EQ(grid.DisplayMode(), TkuvCubeGrid::kTableMode);
  EXPECT_FALSE(grid.ListLayout());
  EXPECT_EQ(grid.ShowTotals(), 0);
  EXPECT_EQ(grid.LegendMode(), 1);
  EXPECT_EQ(Names(grid.RowAxis().FieldsArea()), std::vector<std::string>{ResultName(view, "cliente.uf")});
  EXPECT_EQ(Names(grid.RowAxis().MeasuresArea()), std::vector<std::string>{ResultName(view, "sum(venda.valor)")});
  EXPECT_EQ(Names(grid.ColumnAxis().FieldsArea()), std::vector<std::string>{ResultName(view, "data.mes")});
  ASSERT_TRUE(grid.Active());
  // Each of the three rows has its own pair of state and month, so none are merged.
  EXPECT_EQ(grid.Cube()->BaseLevel().RecordCount(), 3);
  EXPECT_EQ(grid.Cube()->FactNames(), std::vector<std::string>{ResultName(view, "sum(venda.valor)")});
}

TEST_F(MatrixViewTest, AnOutermostLightDashboardGivesTheLightGrid) {
  // Set before NewMatrix, since the grid already exists when that returns: the next line reads its
  // type without a Prepare.
  LightMatrix = true;
  EXPECT_EQ(typeid(*NewMatrix(kStatesByMonth).Grid()), typeid(TMDODashMatrixLight));
}

TEST_F(MatrixViewTest, CubeFactsAreListedOnceInOrderWithTheKpiPartsOfRowsItems) {
  auto& view = NewMatrix(
      R"x(<dash.matrix name="M"><cols><item expression="cliente.uf" exprtype="0"/>)x"
      R"x(<item expression="sum(venda.quantidade)" exprtype="1"/><item expression="sum(venda.valor)" exprtype="1"/>)x"
      R"x(<item expression="count(venda.venda)" exprtype="1" visible="0"/></cols>)x"
      R"x(<rows><item expression="sum(venda.valor)" exprtype="1"/><item expression="avg(venda.valor)" exprtype="1"/></rows></dash.matrix>)x");
  // Item 1 is the average. Its KPI expressions are set before Prepare because that is when the
  // KPI's parts get their result columns; TargetColumn is read only afterwards.
  TMDCustomDataItem& kpi = *view.RowsItems().Item(1);
  kpi.KPI().TargetExpression = "sum(venda.liquido)";
  kpi.KPI().ValueExpression = "sum(venda.valor)";
  view.Prepare();
  std::vector<std::string> facts;
  view.ListCubeFacts(facts);
  // The order is the cols items, the rows items with their KPI target, then what only the query
  // has. sum(venda.valor) occurs three times, as a cols item, a rows item and the KPI's value, yet
  // gives one fact.
  const std::vector<std::string> expected = {ResultName(view, "sum(venda.quantidade)"), ResultName(view, "sum(venda.valor)"),
                                             ResultName(view, "avg(venda.valor)"), kpi.KPI().TargetColumn,
                                             ResultName(view, "count(venda.venda)")};
  EXPECT_EQ(facts, expected) << "the hidden fact comes last, from the query; the KPI's value is the sum already listed";
}

TEST_F(MatrixViewTest, SparklineAndBulletColumnsTakeTheirItemsSettings) {
  // Each row pairs an item's two settings with the values its column must get. The mapping is not
  // the identity: SparkType 1, 2, 3 and 0 become GraphType 1, 3, 0 and 0, and IndicatorType 0, 1,
  // 2 and 3 become Indicator 0, 1, 1 and 0.
  const struct {
    int SparkType, IndicatorType;
    uint8_t GraphType, Indicator;
  } cases[] = {{1, 0, 1, 0}, {2, 1, 3, 1}, {3, 2, 0, 1}, {0, 3, 0, 0}};
  for (const auto& c : cases) {
    auto& view = NewMatrix(kStatesByMonth);
    auto* sparkline = static_cast<TMDTableLayoutSparklineItem*>(view.RowsItems().AddNewOfClass("sparkline"));
    sparkline->SparkType = c.SparkType;
    sparkline->IndicatorType = c.IndicatorType;
    sparkline->Section(ssSeries).AddNew()->SetExpression("data.mes");
    sparkline->Section(ssValues).AddNew()->SetExpression("sum(venda.valor)");
    auto* bullet = static_cast<TMDTableLayoutBulletItem*>(view.RowsItems().AddNewOfClass("bulletgraph"));
    bullet->KPI().TargetExpression = "sum(venda.liquido)";
    bullet->KPI().ValueExpression = "sum(venda.valor)";
    // Items made in code are only in the axis list, while those read from XML are in the data item
    // list already. They are entered by hand before Prepare, which takes the query's members from
    // that list.
    view.Items().Add(sparkline);
    view.Items().Add(bullet);
    view.Prepare();
    // The month is a field column and the plain sum sits on the row axis, so the column axis has
    // just these two measures, in the order they were added to the rows items.
    const TCubeGridAxisArea& measures = view.Grid()->ColumnAxis().MeasuresArea();
    ASSERT_EQ(measures.Count(), 2) << "neither is a plain measure column";
    const auto& spark = dynamic_cast<const TCubeGridAxisSparklineColumn&>(measures.Columns(0));
    EXPECT_EQ(spark.GraphType, c.GraphType) << c.SparkType;
    EXPECT_EQ(spark.Indicator, c.Indicator) << c.IndicatorType;
    ASSERT_EQ(spark.Series.size(), 1u);
    const auto& graph = dynamic_cast<const TCubeGridAxisBulletColumn&>(measures.Columns(1));
    // Unlike the sparkline's, the bullet's indicator is the same in all four cases.
    EXPECT_EQ(graph.Indicator, 2);
    EXPECT_EQ(graph.TargetField, bullet->KPI().TargetColumn);
    EXPECT_EQ(graph.ValueField, bullet->KPI().ValueColumn);
    ASSERT_EQ(graph.MeasureCount(), 3);
    EXPECT_EQ(graph.Measures(1).FieldName, bullet->KPI().TargetColumn);
    ASSERT_EQ(view.AreaQueries().size(), 1u);
    // The area query groups by the axes' dimensions and the series (one member when they are the same) and sums the values.
    MDModel::TMDProcessor& area = view.AreaQueries()[0]->Query;
    // The area query names its own columns, so the sparkline is checked against these names and
    // not against those of the main query.
    std::map<std::string, std::string> columns;
    for (int m = 0; m < area.GetMemberCount(); ++m) columns[area.GetMember(m).RawExpression] = area.GetMember(m).ColumnName;
    // Besides checking the members, this guards the lookups below: operator[] on a missing
    // expression would quietly insert an empty name.
    ASSERT_TRUE(columns.count("cliente.uf") && columns.count("data.mes") && columns.count("sum(venda.valor)"));
    EXPECT_EQ(spark.Series[0].FieldName, columns["data.mes"]);
    EXPECT_EQ(spark.Cube()->FactNames(), std::vector<std::string>{columns["sum(venda.valor)"]});
  }
}

TEST_F(MatrixViewTest, ASparklineRunsASecondQueryWithTheMainConditionsAndTheGridReloadsAfterEach) {
  auto& view = NewMatrix(kStatesByMonth);
  view.Conditions().AddCondition();
  auto* sparkline = static_cast<TMDTableLayoutSparklineItem*>(view.RowsItems().AddNewOfClass("sparkline"));
  sparkline->SparkType = 2;
  sparkline->Section(ssSeries).AddNew()->SetExpression("data.mes");
  sparkline->Section(ssValues).AddNew()->SetExpression("sum(venda.valor)");
  view.Items().Add(sparkline);
  view.Rows = kSales;
  // The area query gets the same three rows, so the sparkline's own cube must end with three
  // records as well.
  view.AreaRows = kSales;
  view.Prepare();
  // Cleared after Prepare so that only the reloads of Open count: one when the main result arrives
  // and one when the area result does.
  view.Reloads = 0;
  view.Open();
  EXPECT_EQ(view.Runs, 1);
  EXPECT_EQ(view.AreaRuns, 1);
  EXPECT_EQ(view.Reloads, 2);
  TMDOAreaQuery& area = *view.AreaQueries()[0];
  EXPECT_EQ(area.Query.Conditions.Count(), view.Query().Conditions.Count());
  EXPECT_EQ(area.View->CacheTag, "M");
  EXPECT_EQ(area.View->ExecMode, 0) << "the dashboard runs its queries synchronously";
  auto& column = dynamic_cast<TCubeGridAxisSparklineColumn&>(view.Grid()->ColumnAxis().MeasuresArea().Columns(0));
  EXPECT_EQ(column.Cube()->BaseLevel().RecordCount(), 3);

  // AreaRuns is not reset, so the second opening takes it from 1 to 2.
  view.Close();
  view.Open();
  EXPECT_EQ(view.AreaRuns, 2) << "the next run closes the area query and runs it again";
}

// The cube groups the rows again by the members it shows: a month (an
// ordinary attribute of the day's level) must not bring the day's key along,
// or an average by month would be one of daily averages. A client's name,
// its level's description, still brings the client's code.
TEST_F(MatrixViewTest, TheQueriesBringTheKeysOfIdentifyingAttributesOnly) {
  auto& view = NewMatrix(
      R"x(<dash.matrix name="M"><cols><item expression="cliente.nome" exprtype="0"/>)x"
      R"x(<item expression="avg(venda.valor)" exprtype="1"/></cols>)x"
      R"x(<rows><item expression="data.mes" exprtype="0"/></rows></dash.matrix>)x");
  auto* sparkline = static_cast<TMDTableLayoutSparklineItem*>(view.RowsItems().AddNewOfClass("sparkline"));
  sparkline->Section(ssSeries).AddNew()->SetExpression("data.mes");
  sparkline->Section(ssValues).AddNew()->SetExpression("avg(venda.valor)");
  view.Items().Add(sparkline);
  view.Prepare();
  // A set makes the comparison independent of member order, but it also hides a member that was
  // added twice.
  const auto expressions = [](const MDModel::TMDProcessor& query) {
    std::set<std::string> names;
    for (const MDModel::TMDQueryMember* member : query.Members) names.insert(member->RawExpression);
    return names;
  };
  // The average brings the sum and count behind it, hidden, for the cube's
  // totals: at the query's own level, in columns of their own.
  EXPECT_EQ(expressions(view.Query()), (std::set<std::string>{"cliente.nome", "avg(venda.valor)", "data.mes", "cliente.codigo",
                                                              "sum(venda.valor){l: ~}", "count(venda.valor){l: ~}"}));
  ASSERT_EQ(view.AreaQueries().size(), 1u);
  // Only the absence of the day's key is checked for the area query; its full member list is not
  // compared as the main query's is above.
  EXPECT_EQ(expressions(view.AreaQueries()[0]->Query).count("data.data"), 0u);
}

TEST_F(MatrixViewTest, ASparklineWithoutMembersFailsThePrepareAndTheGridRedrawsAgain) {
  // The only XML item is a measure and the sparkline added below has neither series nor values, so
  // there is no attribute to group by.
  auto& view = NewMatrix(R"x(<dash.matrix name="M"><rows><item expression="sum(venda.valor)" exprtype="1"/></rows></dash.matrix>)x");
  view.Items().Add(view.RowsItems().AddNewOfClass("sparkline"));
  try {
    view.Prepare();
    // FAIL returns from the test at once, so the check after the catch block is reached only when
    // Prepare threw.
    FAIL() << "prepared";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Nenhum atributo foi escolhido para consulta."_w));
  }
  // Building the grid must turn redrawing back on even when it is left by an exception; otherwise
  // the grid would stay frozen after a failed Prepare.
  EXPECT_TRUE(view.Grid()->Redrawing());
}

TEST_F(MatrixViewTest, ASelectedRowMemberGivesOneSectionOfItsFieldsExpressionsAndTexts) {
  auto& view = NewMatrix(
      R"x(<dash.matrix name="M"><cols><item expression="cliente.uf" exprtype="0"/><item expression="cliente.cidade" exprtype="0"/>)x"
      R"x(<item expression="sum(venda.valor)" exprtype="1"/></cols></dash.matrix>)x");
  view.Rows = {{{"cliente.uf", Variant("SP")}, {"cliente.cidade", Variant("Santos")}, {"sum(venda.valor)", Variant(1.0)}},
               {{"cliente.uf", Variant("RJ")}, {"cliente.cidade", Variant("Niteroi")}, {"sum(venda.valor)", Variant(2.0)}}};
  view.Prepare();
  view.Open();
  EXPECT_FALSE(view.IsReady()) << "no selection: linked items wait";
  EXPECT_EQ(view.Count(), 0);
  TkuvAxis& members = *view.Grid()->RowAxis().GetViewAxis();
  int32_t santos = -1;
  // The member is found by its text, so the test does not depend on the order of the axis. The
  // level count is tested first because level 1, the city, exists only in members of two levels.
  for (int32_t m = 0; m < members.MemberCount(); ++m)
    if (members.Section(m).LevelCount() == 2 && members.Section(m).DisplayValue(1) == "Santos") santos = m;
  ASSERT_GE(santos, 0);
  // The selection holds indexes of view axis members. One entry makes the item ready and gives one
  // section, with a value for each level from the outer field to the inner one.
  view.Grid()->RowAxis().Selection = {santos};
  EXPECT_TRUE(view.IsReady());
  ASSERT_EQ(view.Count(), 1);
  const IntfPtr<IMDContextValues> section = view.Get(0);
  ASSERT_EQ(section->Count(), 2);
  // Sections carry the field's expression, not the query's result column name, so that another
  // item can match it to its own fields.
  EXPECT_EQ(section->GetName(0), "cliente.uf");
  EXPECT_EQ(section->GetValue(0).ToString(), "SP");
  EXPECT_EQ(section->GetName(1), "cliente.cidade");
  EXPECT_EQ(section->GetValue(1).ToString(), "Santos");
}

TEST_F(MatrixViewTest, GridAttributesAreReadAsIntegersAndRowTotalsAreNeverWritten) {
  // The second case shows plain values taken over, the third that text which is no number reads as
  // 1 for all four attributes. A missing rowtotals or freezedscroll leaves its setting off, while
  // the other two start at 1.
  const struct {
    const char* Attributes;
    uint8_t Totals, MeasureCaption, LabelMode;
    bool Frozen;
  } cases[] = {{"", 0, 1, 1, false},
               {R"x( rowtotals="1" showMeasureCaption="0" kindlabel="2" freezedscroll="1")x", 1, 0, 2, true},
               {R"x( rowtotals="x" showMeasureCaption="x" kindlabel="x" freezedscroll="x")x", 1, 1, 1, true},
               {R"x( freezedscroll="0")x", 0, 1, 1, false}};
  for (const auto& c : cases) {
    auto& view = NewMatrix(std::string("<dash.matrix name=\"M\"") + c.Attributes + "/>");
    TMDODashMatrix& grid = *view.Grid();
    EXPECT_EQ(grid.ShowTotals(), c.Totals) << c.Attributes;
    EXPECT_EQ(grid.ShowMeasureCaption(), c.MeasureCaption) << c.Attributes;
    EXPECT_EQ(grid.Content().LabelMode, c.LabelMode) << c.Attributes;
    EXPECT_EQ(grid.ColumnAxis().FrozenScroll(), c.Frozen) << c.Attributes;
    const std::string saved = Saved(view);
    EXPECT_EQ(saved.find("rowtotals"), std::string::npos);
    EXPECT_EQ(saved.find("freezedscroll"), std::string::npos);
    // The caption attribute is written even when the XML did not have it: the first case saves a
    // 1.
    EXPECT_NE(saved.find("showMeasureCaption=\"" + std::to_string(c.MeasureCaption) + "\""), std::string::npos);
  }
}

TEST_F(MatrixViewTest, SavedLoadedAndSavedAgainGivesTheSameBytesAndAWidenedColumnKeepsItsWidth) {
  auto& view = NewMatrix(kStatesByMonth);
  view.Prepare();
  // The width is set on the grid column, not on the item, so finding 173 in the XML shows that
  // saving copies it back to the item first.
  view.Grid()->RowAxis().MeasuresArea().Columns(0).SetWidth(173);
  const std::string first = Saved(view);
  EXPECT_NE(first.find("width=\"173\""), std::string::npos) << first;
  auto& again = NewMatrix(first);
  // No Prepare has run on this view, so the axes are written from the item lists. The save after
  // Prepare goes through the grid, and both ways must give the same bytes.
  EXPECT_EQ(Saved(again), first) << "before the query named its columns";
  again.Prepare();
  EXPECT_EQ(again.Grid()->RowAxis().MeasuresArea().Columns(0).Width(), 173);
  EXPECT_EQ(Saved(again), first) << "from the grid";
}

TEST_F(MatrixViewTest, ATemplateWithMeasuresLeavesTheAxesToTheTemplate) {
  // The axes appear twice: the template's cols hold the state and the sum, the item's own cols
  // hold the year. As the template has a measure, the year must be ignored, leaving two items in
  // all.
  const std::string xml =
      R"x(<dash.matrix name="M"><template><parameters period="0"><measures><item expression="sum(venda.valor)"/></measures>)x"
      R"x(</parameters><cols><item expression="cliente.uf" exprtype="0"/><item expression="sum(venda.valor)" exprtype="1"/></cols>)x"
      R"x(<rows/></template><cols><item expression="data.ano" exprtype="0"/></cols></dash.matrix>)x";
  auto& view = NewMatrix(xml);
  ASSERT_EQ(view.ColsItems().Count(), 2);
  EXPECT_EQ(view.ColsItems().Item(0)->GetExpression(), "cliente.uf");
  EXPECT_EQ(view.Items().Count(), 2);
  const std::string saved = Saved(view);
  EXPECT_EQ(saved.find("<cols><item expression=\"data.ano\""), std::string::npos);
  // The template is saved with cols of its own, so the search is for a cols element right after
  // the template's end and not for any cols.
  EXPECT_EQ(saved.find("</template><cols"), std::string::npos) << saved;
}

// Aggregated axes keep their field columns: they are written into "items"
// and read from there, and direct "item" children of files written before
// are read too.
TEST_F(MatrixViewTest, FieldItemsBesideAggregatorsComeBack) {
  const std::string old =
      R"x(<dash.matrix name="M"><cols><aggregators><aggregator><item expression="sum(venda.valor)" exprtype="1"/>)x"
      R"x(<item expression="sum(venda.liquido)" exprtype="1"/></aggregator></aggregators>)x"
      R"x(<item expression="cliente.uf" exprtype="0"/></cols></dash.matrix>)x";
  auto& view = NewMatrix(old);
  ASSERT_EQ(view.ColsAggregators().Count(), 1);
  EXPECT_EQ(view.ColsAggregators().Get(0).Primary->GetExpression(), "sum(venda.valor)");
  ASSERT_EQ(view.ColsItems().Count(), 1);
  EXPECT_EQ(view.ColsItems().Item(0)->GetExpression(), "cliente.uf");
  // Two measures inside the aggregator and the field beside it: all three must reach the data item
  // list, or the query would lack their columns.
  EXPECT_EQ(view.Items().Count(), 3);
  view.Prepare();
  const TCubeGridAxisArea& measures = view.Grid()->RowAxis().MeasuresArea();
  // The aggregator becomes a single column that holds both measures, not two columns.
  ASSERT_EQ(measures.Count(), 1);
  EXPECT_EQ(measures.MeasureColumns(0).MeasureCount(), 2);
  const std::string saved = Saved(view);
  // The old form is not kept: the field that was a direct child is now written inside "items".
  // Loading that text and saving it again must change nothing more.
  EXPECT_NE(saved.find("</aggregators><items><item expression=\"cliente.uf\""), std::string::npos) << saved;
  auto& again = NewMatrix(saved);
  EXPECT_EQ(again.ColsItems().Count(), 1);
  EXPECT_EQ(Saved(again), saved);
}

}  // namespace
}  // namespace kuv::Reports::Testing
