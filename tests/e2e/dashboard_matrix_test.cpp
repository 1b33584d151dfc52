// Matrix items through kuvhost on the sample database: the cells against
// hand-written SQL, a sparkline column's second query, and a selected row
// member driving a linked item.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <set>

#include "dimmod/md_kpi.h"
#include "dimmod/md_universe.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/slice.h"
#include "reports/dashboards/cube/view.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/dash_kpi_table_view.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_matrix_view.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/query/md_query_view.h"
#include "tests/e2e/dashboard_fixture_for_tests.h"

namespace kuv {
namespace {

using Reports::TMDCustomDataItem;
using Reports::TMDODashMatrixView;
using test::AdminSql;

// Builds matrix and KPI table items on the fixture's dashboard, opens them against the host and
// compares what their grids, cubes and slices hold with SQL run as administrator. Both sides
// become texts of keys and an amount joined by bars, with one function rounding the amounts to
// cents, so sets of them compare without regard to row order. The tests that build a matrix fill
// its axes, call Prepare, then Open, and look at the query's error before they read a cell. The
// hand-written sales queries share this restriction, which must select the same sales as the items
// do.
const char* kNotCancelled = " where v.SITUACAO <> 'Cancelada'";

// Null and empty values come out as "0.00", the same text as a real zero, so a caller that must
// tell them apart has to test for null first. 1234.5 gives "1234.50".
std::string Money(const Variant& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDouble());
  return text;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
// A matrix that counts how often it is about to reload its data. The override replaces the base
// method without calling it.
class TCountingMatrix : public TMDODashMatrixView {
 public:
  using TMDODashMatrixView::TMDODashMatrixView;
  void BeforeReloadData() override { ++Reloads; }
  int Reloads = 0;
};
#pragma GCC diagnostic pop

// Fixture with the helpers that build matrices and turn their cells into comparable texts. A
// matrix is handed over to dashboard_, and the tests keep references to it.
class DashboardMatrix : public test::TDashboardFixture {
 protected:
  // The name matters beyond messages: a linked item finds its source by it, as the link to "M"
  // does below.
  TCountingMatrix& NewMatrix(const std::string& name) {
    auto* view = dashboard_.Own(std::make_unique<TCountingMatrix>(&dashboard_));
    view->SetName(name);
    view->SetParent(&dashboard_);
    return *view;
  }
  // The item has to be listed twice, in its axis for its place in the matrix and in the view's
  // Items. The returned reference lets a test read ResultFieldName once the matrix is open.
  static TMDCustomDataItem& AddTo(TMDODashMatrixView& view, Reports::TMDTableLayoutListEx& axis,
                                  const std::string& expression, MDModel::TMDOType type) {
    TMDCustomDataItem& item = *axis.AddNew();
    item.SetExpression(expression);
    item.SetExprType(type);
    view.Items().Add(&item);
    return item;
  }
  // States down, months across, the sum of sales in the cells.
  TCountingMatrix& StatesByMonth(const std::string& name) {
    TCountingMatrix& matrix = NewMatrix(name);
    // The names run crosswise: what goes into ColsItems appears on the grid's RowAxis, and
    // RowsItems on its ColumnAxis. CellTexts therefore gives the state before the month.
    AddTo(matrix, matrix.ColsItems(), "cliente.uf", MDModel::mtDim);
    AddTo(matrix, matrix.ColsItems(), "sum(venda.valor)", MDModel::mtFact);
    AddTo(matrix, matrix.RowsItems(), "data.mes", MDModel::mtDim);
    return matrix;
  }
  static size_t QueryRuns() {
    size_t count = 0;
    // The journal keeps the entries of earlier queries, so a caller takes the count before and
    // after and uses the difference. Failed runs are left out.
    for (const THostJournalEntry& e : host_.Host().Tasks().Journal("kuvsystem.mdquery.execute"))
      count += e.Result == "OK";
    return count;
  }
  // "state|month|sum" of every cell of the grid's detail members that holds a value.
  static std::set<std::string> CellTexts(Reports::TMDODashMatrix& grid) {
    TkuvView& view = *grid.MainView();
    std::set<std::string> texts;
    TkuvAxis& rows = view.RowAxis();
    TkuvAxis& columns = view.ColumnAxis();
    for (int32_t r = 0; r < rows.MemberCount(); ++r) {
      // A member with fewer levels than the axis has fields stands for a total. With one field on
      // the axis, a member passes when it has exactly one level.
      if (rows.Section(r).LevelCount() != rows.AxisFieldCount()) continue;
      for (int32_t c = 0; c < columns.MemberCount(); ++c) {
        if (columns.Section(c).LevelCount() != columns.AxisFieldCount()) continue;
        const TkuvCell& cell = view.Cell(c, r);
        // The grid has a place for every pairing of a row and a column, while a SQL group without
        // sales returns no row. Without this test such a pairing would add a "0.00" that the SQL
        // lacks.
        if (!cell.Found || cell.Value(0).IsNull()) continue;
        // Reads the first field of either axis and the first measure, so it suits matrices with
        // one of each, such as "SP|3|150.50".
        texts.insert(rows.Section(r).DisplayValue(0) + "|" + columns.Section(c).DisplayValue(0) + "|" + Money(cell.Value(0)));
      }
    }
    return texts;
  }
};

TEST_F(DashboardMatrix, EveryCellOfStatesByMonthEqualsTheSalesSql) {
  TCountingMatrix& matrix = StatesByMonth("M");
  matrix.Prepare();
  matrix.Open();
  // Stops here with the server's message, since the cells of a failed query would give a
  // misleading difference.
  ASSERT_FALSE(matrix.QueryView().GetHasError()) << matrix.QueryView().GetErrorText();
  std::set<std::string> expected;
  for (const std::string& row :
       AdminSql(std::string("select c.UF, extract(month from v.DATA), sum(v.VALOR) from VENDA v join CLIENTE c"
                            " on c.CLIENTE = v.CLIENTE") + kNotCancelled + " group by 1, 2", 3)) {
    // Rows arrive with a bar after each column. For "SP|3|150.5|" the bars are at 2 and 4, the key
    // is "SP|3|", and stod stops at the last bar, giving "SP|3|150.50".
    const size_t first = row.find('|'), second = row.find('|', first + 1);
    expected.insert(row.substr(0, second + 1) + Money(Variant(std::stod(row.substr(second + 1)))));
  }
  // Keeps the comparison from passing on two empty or nearly empty sets.
  ASSERT_GT(expected.size(), 20u);
  EXPECT_EQ(CellTexts(*matrix.Grid()), expected);
}

TEST_F(DashboardMatrix, ASparklineColumnRunsASecondQueryAndTheGridReloadsAfterEach) {
  TCountingMatrix& matrix = StatesByMonth("S");
  auto* sparkline = static_cast<Reports::TMDTableLayoutSparklineItem*>(matrix.RowsItems().AddNewOfClass("sparkline"));
  sparkline->SparkType = 2;
  // The sparkline has its own series and values, apart from the matrix's axes, and these are what
  // call for a query besides the matrix's own.
  sparkline->Section(Reports::ssSeries).AddNew()->SetExpression("data.mes");
  sparkline->Section(Reports::ssValues).AddNew()->SetExpression("sum(venda.valor)");
  // Added by hand because the item comes from AddNewOfClass and not through AddTo, which would
  // have registered it.
  matrix.Items().Add(sparkline);
  matrix.Prepare();
  // Taken after Prepare, as is the reset of Reloads, so that the differences below belong to Open
  // alone.
  const size_t before = QueryRuns();
  matrix.Reloads = 0;
  matrix.Open();
  ASSERT_FALSE(matrix.QueryView().GetHasError()) << matrix.QueryView().GetErrorText();
  EXPECT_EQ(QueryRuns() - before, 2u);
  // One reload for the matrix's own query and one for the sparkline's, so the grid is filled again
  // when the second answer is there.
  EXPECT_EQ(matrix.Reloads, 2);
  ASSERT_EQ(matrix.AreaQueries().size(), 1u);
  // The cast is to a reference, so a first measure column of another kind throws instead of
  // yielding null.
  auto& column = dynamic_cast<TCubeGridAxisSparklineColumn&>(matrix.Grid()->ColumnAxis().MeasuresArea().Columns(0));
  EXPECT_GT(column.Cube()->BaseLevel().RecordCount(), 20) << "state, month and month again";
}

TEST_F(DashboardMatrix, ASelectedRowMemberReopensALinkedItemWithItsState) {
  TCountingMatrix& matrix = StatesByMonth("M");
  Reports::TMDODashDataView& linked = NewView("B");
  Add(linked, "produto.categoria", MDModel::mtDim);
  Add(linked, "sum(venda.valor)", MDModel::mtFact);
  // Ties B to the state chosen in M. B has no state among its own fields; the link brings it in as
  // a restriction.
  linked.ContextLinks().push_back({"M", {"cliente.uf"}});
  matrix.Prepare();
  matrix.Open();
  // RecordCount is asked only of an active query. An inactive one, or an active one without rows,
  // both count as waiting.
  EXPECT_FALSE(linked.QueryView().Active() && linked.QueryView().RecordCount() > 0) << "no selection: it waits";
  TCubeGridAxis& rows = matrix.Grid()->RowAxis();
  TkuvAxis& members = *rows.GetViewAxis();
  // Skips the members that are not a single state, such as the total. It relies on the axis
  // holding at least one state.
  int32_t member = 0;
  while (members.Section(member).LevelCount() != 1) ++member;
  const std::string state = members.Section(member).DisplayValue(0);
  // Setting the selection and announcing it are two steps: Changed passes it on to the linked
  // item, which is opened by that and not by the test.
  rows.Selection = {member};
  matrix.Grid()->Changed();
  ASSERT_TRUE(linked.IsOpened());
  ASSERT_FALSE(linked.QueryView().GetHasError()) << linked.QueryView().GetErrorText();
  // The expected rows come from the state's display text, so the check shows both that B opened
  // and that it was restricted to this very state.
  EXPECT_EQ(test::RowsOf(*linked.QueryView().GetRecordset(), 2), SoldByCategoryIn(state));
}

// The sample group's two KPIs and the targets filled on the database's first use.
TEST_F(DashboardMatrix, TheSampleKPIsTargetsEqualTheTargetTable) {
  EXPECT_EQ(universe_.KPIs->KPIByName("ticket").Description, "Ticket medio");
  Reports::TMDODashDataView& targets = NewView("T");
  Add(targets, "faturamento.target", MDModel::mtFact);
  Add(targets, "ticket.target", MDModel::mtFact);
  targets.Open();
  ASSERT_FALSE(targets.QueryView().GetHasError()) << targets.QueryView().GetErrorText();
  // Brings both columns to cents, since the two sides may write the same number differently:
  // "1000|20.5|" becomes "1000.00|20.50".
  const auto money = [](const std::string& row) {
    const size_t bar = row.find('|');
    return Money(Variant(std::stod(row.substr(0, bar)))) + "|" + Money(Variant(std::stod(row.substr(bar + 1))));
  };
  const std::vector<std::string> shown = test::RowsOf(*targets.QueryView().GetRecordset(), 2);
  const std::vector<std::string> expected =
      AdminSql("select sum(FATURAMENTO_TARGET), sum(TICKET_TARGET) from KPIGROUP_VENDAS_TARGET", 2);
  // Both sizes are asserted before the first rows are read, as an index into an empty vector would
  // be undefined.
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(money(shown[0]), money(expected[0]));
  // The closing bar belongs to the row format of AdminSql, which puts one after the last column
  // too.
  EXPECT_EQ(AdminSql("select count(*) from KPIGROUP_VENDAS_TARGET", 1), std::vector<std::string>{"24|"});
}

// A KPI's value counts the sales of the months that have a target; the KPI
// table shows it beside the target, one row per KPI.
TEST_F(DashboardMatrix, TheKPITableShowsTheSampleKPIsValuesAndTargetsAsTheSalesSql) {
  auto* table = dashboard_.Own(std::make_unique<Reports::TMDODashKPITableView>(&dashboard_));
  table->SetName("K");
  table->SetParent(&dashboard_);
  table->AddKPIItem("faturamento");
  table->AddKPIItem("ticket");
  table->Prepare();
  table->Open();
  ASSERT_FALSE(table->QueryView().GetHasError()) << table->QueryView().GetErrorText();
  TkuvCube& cube = *table->Grid().Cube();
  // A vector and not a set, so the order counts as well: the rows must come as the KPIs were
  // added, "faturamento" before "ticket".
  std::vector<std::string> shown;
  TkuvRecordset& rows = cube.BaseLevel();
  for (rows.First(); !rows.Eof(); rows.Next())
    shown.push_back(cube.DisplayText("KPI_NAME", rows.GetValue("KPI_NAME")) + "|" + Money(rows.GetValue("VALUE")) + "|" +
                    Money(rows.GetValue("TARGET")));
  // kNotCancelled already opens the where clause, so the test for a target joins it with "and".
  // Sales in months without a target drop out of both figures.
  const std::string with_target =
      std::string(" from VENDA v") + kNotCancelled +
      " and exists (select 1 from KPIGROUP_VENDAS_TARGET t"
      " where t.DATA_ANO = extract(year from v.DATA) and t.DATA_MES = extract(month from v.DATA))";
  const auto number = [](const std::string& row) { return Money(Variant(std::stod(row.substr(0, row.find('|'))))); };
  const std::string revenue = number(AdminSql("select sum(v.VALOR)" + with_target, 1).at(0));
  // The cast comes before the average because the database's avg of a NUMERIC truncates, which
  // could shift the cents.
  const std::string ticket = number(AdminSql("select avg(cast(v.VALOR as double precision))" + with_target, 1).at(0));
  // A sum's target is the periods' sum; an average's is their average.
  const std::string revenue_target = number(AdminSql("select sum(FATURAMENTO_TARGET) from KPIGROUP_VENDAS_TARGET", 1).at(0));
  const std::string ticket_target =
      number(AdminSql("select sum(TICKET_TARGET) / count(TICKET_TARGET) from KPIGROUP_VENDAS_TARGET", 1).at(0));
  // Money also writes "0.00" for a missing value, so a revenue of zero could not show that the
  // table has a value at all.
  EXPECT_NE(revenue, Money(Variant(0.0)));
  EXPECT_EQ(shown, (std::vector<std::string>{"Faturamento|" + revenue + "|" + revenue_target,
                                             "Ticket medio|" + ticket + "|" + ticket_target}));

  // The sparkline: one point per month of the group's time dimension, each
  // the month's target as the table compares it.
  auto& sparkline = dynamic_cast<TCubeGridAxisSparklineColumn&>(table->Grid().ColumnAxis().MeasuresArea().Columns(3));
  // The sparkline column carries a cube of its own, apart from the table's, with the KPI's name,
  // the series and the plotted value in each record.
  TkuvCube& points = *sparkline.Cube();
  std::set<std::string> plotted;
  TkuvRecordset& pointRows = points.BaseLevel();
  for (pointRows.First(); !pointRows.Eof(); pointRows.Next())
    plotted.insert(points.DisplayText("KPI_NAME", pointRows.GetValue("KPI_NAME")) + "|" +
                   std::to_string(std::stoi(points.DisplayText("SERIE", pointRows.GetValue("SERIE")))) + "|" +
                   Money(pointRows.GetValue("VALUEX")));
  std::set<std::string> monthly;
  // The aggregate differs by KPI: a month with the targets 10 and 20 is plotted as 30 for the sum
  // and as 15 for the average.
  for (const auto& [kpi, target] : {std::pair{"Faturamento", "sum(FATURAMENTO_TARGET)"},
                                     std::pair{"Ticket medio", "sum(TICKET_TARGET) / count(TICKET_TARGET)"}})
    for (const std::string& row :
         AdminSql(std::string("select DATA_MES, ") + target + " from KPIGROUP_VENDAS_TARGET group by DATA_MES", 2)) {
      const size_t bar = row.find('|');
      monthly.insert(std::string(kpi) + "|" + row.substr(0, bar) + "|" + Money(Variant(std::stod(row.substr(bar + 1)))));
    }
  // Two KPIs by twelve months. The name and month in each text keep equal amounts from merging in
  // the set.
  EXPECT_EQ(monthly.size(), 24u);
  EXPECT_EQ(plotted, monthly);
}

// A bullet of the average KPI "ticket" by month: each month's target is the
// average of its periods' targets, as the target table gives them, not
// their sum. Beside the sales the targets keep their own grain: February,
// whose two years differ in days, is not weighed by them.
TEST_F(DashboardMatrix, AnAverageKPIsTargetIsItsPeriodsAverageInEveryMonth) {
  TCountingMatrix& matrix = NewMatrix("T");
  TMDCustomDataItem& month = AddTo(matrix, matrix.ColsItems(), "data.mes", MDModel::mtDim);
  matrix.RowsItems().Universe = &universe_;
  auto* bullet = static_cast<Reports::TMDTableLayoutBulletItem*>(matrix.RowsItems().AddNewOfClass("bulletgraph"));
  bullet->KPI().SetKPIName("ticket");
  matrix.Items().Add(bullet);
  matrix.Prepare();
  matrix.Open();
  ASSERT_FALSE(matrix.QueryView().GetHasError()) << matrix.QueryView().GetErrorText();
  TkuvCube& cube = *matrix.Grid()->Cube();
  // The bullet itself tells which cube field holds its target; the name is read here once the
  // matrix is open.
  const std::string target = bullet->KPI().TargetColumn;
  TkuvSlice slice(cube);
  // A slice level groups the cube by the fields named, here one record per month. An empty field
  // list gives the grand total, which is read further down.
  TkuvLevel& months = *slice.Level({month.ResultFieldName}, true);
  std::set<std::string> shown;
  for (months.First(); !months.Eof(); months.Next())
    shown.insert(months.GetValue(month.ResultFieldName).ToString() + "|" + Money(months.GetValue(target)));
  // The total has an empty key, so it cannot be taken for a month.
  shown.insert("|" + Money(slice.Level({}, true)->GetValue(target)));
  const std::string average = "cast(sum(TICKET_TARGET) as double precision) / count(TICKET_TARGET)";
  std::set<std::string> expected;
  for (const std::string& row : AdminSql("select DATA_MES, " + average + " from KPIGROUP_VENDAS_TARGET group by DATA_MES", 2)) {
    const size_t bar = row.find('|');
    expected.insert(row.substr(0, bar + 1) + Money(Variant(std::stod(row.substr(bar + 1)))));
  }
  // Checked before the total is added, so the twelve are months; the sets compared below have
  // thirteen entries.
  EXPECT_EQ(expected.size(), 12u);
  expected.insert("|" + Money(Variant(std::stod(AdminSql("select " + average + " from KPIGROUP_VENDAS_TARGET", 1).at(0)))));
  EXPECT_EQ(shown, expected);
}

// A matrix of averages by state and category: each state's subtotal and the
// grand total divide the sales' sum by their number, as SQL over the sales
// does, where the average of the categories' averages would weigh each
// category alike.
TEST_F(DashboardMatrix, AveragesTotalFromTheSumsAndCountsBehindTheirGroups) {
  TCountingMatrix& matrix = NewMatrix("A");
  TMDCustomDataItem& state = AddTo(matrix, matrix.ColsItems(), "cliente.uf", MDModel::mtDim);
  TMDCustomDataItem& average = AddTo(matrix, matrix.ColsItems(), "avg(venda.valor)", MDModel::mtFact);
  AddTo(matrix, matrix.RowsItems(), "produto.categoria", MDModel::mtDim);
  matrix.Prepare();
  matrix.Open();
  ASSERT_FALSE(matrix.QueryView().GetHasError()) << matrix.QueryView().GetErrorText();
  TkuvCube& cube = *matrix.Grid()->Cube();
  const std::string uf = state.ResultFieldName, value = average.ResultFieldName;
  // The matrix keeps a sum and a count to total its averages, but the cube must list just the
  // average as a fact.
  EXPECT_EQ(cube.FactNames(), std::vector<std::string>{value}) << "the sum and count stay hidden";
  TkuvSlice slice(cube);
  TkuvLevel& states = *slice.Level({uf}, true);
  std::set<std::string> shown;
  for (states.First(); !states.Eof(); states.Next())
    shown.insert(cube.DisplayText(uf, states.GetValue(uf)) + "|" + Money(states.GetValue(value)));
  shown.insert("|" + Money(slice.Level({}, true)->GetValue(value)));
  // One sale of 10 in one category and three of 20 in another give 70 / 4 = 17.50, where the
  // average of the two averages would be 15.00.
  const std::string mean = "cast(sum(v.VALOR) as double precision) / count(v.VALOR)";
  const std::string sales = std::string(" from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE") + kNotCancelled;
  std::set<std::string> expected;
  for (const std::string& row : AdminSql("select c.UF, " + mean + sales + " group by 1", 2)) {
    const size_t bar = row.find('|');
    expected.insert(row.substr(0, bar + 1) + Money(Variant(std::stod(row.substr(bar + 1)))));
  }
  expected.insert("|" + Money(Variant(std::stod(AdminSql("select " + mean + sales, 1).at(0)))));
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(shown, expected);
}

// By month the outer query reads the calendar too; a KPI's value tests the
// targets by reading it again inside. Each cell is its month's own figure:
// an average over the month's sales, not over the averages of its days.
TEST_F(DashboardMatrix, ValuesByMonthEqualTheSqlOverEachMonthsSales) {
  const std::string with_target =
      " and exists (select 1 from KPIGROUP_VENDAS_TARGET t where t.DATA_ANO = extract(year from v.DATA)"
      " and t.DATA_MES = extract(month from v.DATA))";
  // Pairs the measure given to the matrix with the SQL aggregate and any further restriction that
  // must yield the same figures.
  const struct {
    const char* measure;
    const char* aggregate;
    std::string restriction;
  } cases[] = {{"faturamento.value", "sum(v.VALOR)", with_target},
               {"ticket.value", "cast(sum(v.VALOR) as double precision) / count(v.VALOR)", with_target},
               // An average the matrix keeps as the sum over the count behind
               // it: exact, where the database's avg of a NUMERIC truncates.
               {"avg(venda.valor)", "cast(sum(v.VALOR) as double precision) / count(v.VALOR)", ""}};
  // The matrices of earlier cases stay on the same dashboard, so each gets its own name, V1 to V3.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.measure);
    TCountingMatrix& matrix = NewMatrix("V" + std::to_string(++n));
    AddTo(matrix, matrix.ColsItems(), "data.ano", MDModel::mtDim);
    AddTo(matrix, matrix.ColsItems(), c.measure, MDModel::mtFact);
    AddTo(matrix, matrix.RowsItems(), "data.mes", MDModel::mtDim);
    matrix.Prepare();
    matrix.Open();
    ASSERT_FALSE(matrix.QueryView().GetHasError()) << matrix.QueryView().GetErrorText();
    std::set<std::string> expected;
    for (const std::string& row :
         AdminSql(std::string("select extract(year from v.DATA), extract(month from v.DATA), ") + c.aggregate +
                      " from VENDA v" + kNotCancelled + c.restriction + " group by 1, 2",
                  3)) {
      const size_t second = row.find('|', row.find('|') + 1);
      expected.insert(row.substr(0, second + 1) + Money(Variant(std::stod(row.substr(second + 1)))));
    }
    ASSERT_GT(expected.size(), 12u);
    // Shown in cents: an average of half a cent may round either way.
    const std::set<std::string> shown = CellTexts(*matrix.Grid());
    // The walk below tests just one iterator for its end, so the sizes must agree first.
    ASSERT_EQ(shown.size(), expected.size());
    // Both sets sort by their year and month texts, and a key occurs once in either, so a small
    // difference in the amounts cannot put the pairs out of step.
    for (auto a = shown.begin(), b = expected.begin(); a != shown.end(); ++a, ++b) {
      const size_t cut = a->rfind('|');
      EXPECT_EQ(a->substr(0, cut), b->substr(0, b->rfind('|')));
      // 10.12 against 10.13 passes and 10.14 does not; the small excess over a cent absorbs the
      // error of binary fractions.
      EXPECT_NEAR(std::stod(a->substr(cut + 1)), std::stod(b->substr(b->rfind('|') + 1)), 0.0100001) << *a;
    }
  }
}

// The sample portal page of the matrix items, as installed beside the host:
// every item runs its queries on the server and gets rows.
TEST_F(DashboardMatrix, EveryItemOfTheSampleMatrixPageRunsOnTheServer) {
  Reports::Testing::StartDashboardItemsOnce();
  std::ifstream file(std::string(PROGRAMS_FOLDER) + "/portal/portal_matrizes.xml", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A file that cannot be opened leaves the text empty, and the test ends here rather than in the
  // XML parser.
  ASSERT_FALSE(text.str().empty());
  Reports::TMDODashPage page;
  page.SetUniverse(&universe_);
  // The loop reads errors and record counts right after Open, so the queries must not run in the
  // background.
  page.AsyncQueries = false;
  page.AutoRefresh = false;
  MDModel::TxpObjModelEx stored;
  stored.LoadMemory(text.str());
  page.LoadFromXML(stored.DocumentElement());
  ASSERT_EQ(page.ViewletCount(), 5);
  for (int32_t i = 0; i < page.ViewletCount(); ++i) {
    auto* item = dynamic_cast<Reports::TMDODashDataView*>(page.Items().Get(i)->GetObject());
    // The cast gives null for an item that is no data view, and the assertion stops before it is
    // used.
    ASSERT_NE(item, nullptr);
    item->Prepare();
    item->Open();
    EXPECT_FALSE(item->QueryView().GetHasError()) << item->GetName() << ": " << item->QueryView().GetErrorText();
    EXPECT_GT(item->QueryView().RecordCount(), 0) << item->GetName();
  }
  auto& kpis = dynamic_cast<Reports::TMDODashKPITableView&>(*page.Items().Get(2)->GetObject());
  EXPECT_EQ(kpis.Grid().Cube()->BaseLevel().RecordCount(), 2) << "one row per KPI";
}

}  // namespace
}  // namespace kuv
