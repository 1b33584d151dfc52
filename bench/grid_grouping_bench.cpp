// The data grid's column filters and grouping over 100,000 sales held in a
// method view. Peers in the same run: the recordset's filter and grouping
// called directly with the same expression and keys, and SQLite over the
// same rows in memory. Also the distinct values of a column (the column
// menu's list) beside SQLite's select distinct, and the collapse filter with
// one and with 200 collapsed groups.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/sales_rows_for_bench.h"
#include "bench/sqlite_sales_for_bench.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/filter_item.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"

namespace kuv {
namespace {

constexpr int32_t kSales = 100000;

// Two filters (situation and product) and two group fields (customer, product).
const char* kSituations = "\"Faturada\",\"Aberta\"";
const char* kProducts = "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"";
const std::vector<std::string> kGroupFields{"CLIENTE", "PRODUTO"};

// The grid over the sales, as a screen shows it.
struct TSalesGrid {
  TWinControl form;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  TSalesGrid() {
    form.SetBounds(0, 0, 600, 400);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 600, 400);
    form.HandleNeeded();
    view.SetClientRecordset(bench::SalesRecordset(kSales).release());
    view.Open();
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
};

void BM_GridFiltersAndGroups(benchmark::State& state) {
  TSalesGrid t;
  t.grid.SetGroupFields(kGroupFields);
  t.grid.SetColumnFilter("SITUACAO", kSituations);
  t.grid.SetColumnFilter("PRODUTO", kProducts);
  for (auto _ : state) t.grid.ApplyFilters(true, 0);
  state.counters["rows"] = t.view.RecordCount();
}
BENCHMARK(BM_GridFiltersAndGroups)->Unit(benchmark::kMillisecond);

// The same filter text and tree grouping as the grid gives the recordset.
void BM_RecordsetFilterAndGroup(benchmark::State& state) {
  auto rs = bench::SalesRecordset(kSales);
  TSalesGrid t;  // only for the filter text the grid builds
  t.grid.SetColumnFilter("SITUACAO", kSituations);
  t.grid.SetColumnFilter("PRODUTO", kProducts);
  const std::string expression = ColumnFilterExpression(t.grid.ColumnFilters);
  TGroupOptions options;
  options.KeepSchema = true;
  options.Columns = kGroupFields;
  options.LevelRows = true;
  options.LevelColumn = true;
  options.CopyDetails = true;
  int32_t rows = 0;
  for (auto _ : state) {
    SetFilter(*rs, expression, true);
    std::unique_ptr<TkuvRecordset> grouped = Group(*rs, options);
    rows = grouped->RecordCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_RecordsetFilterAndGroup)->Unit(benchmark::kMillisecond);

// Runs the query to its end each time; the rows of the last run are told.
void RunSqlite(benchmark::State& state, const char* sql) {
  bench::TSqliteSales sales(kSales);
  sqlite3_stmt* query = nullptr;
  bench::SqliteCheck(sqlite3_prepare_v2(sales.db, sql, -1, &query, nullptr), sales.db);
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) ++rows;
    bench::SqliteCheck(rc, sales.db);
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_SqliteWhereInGroupBy(benchmark::State& state) {
  RunSqlite(state,
            "SELECT CLIENTE, PRODUTO, count(*) FROM VENDA WHERE SITUACAO IN ('Faturada', 'Aberta') "
            "AND PRODUTO IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 10) GROUP BY CLIENTE, PRODUTO");
}
BENCHMARK(BM_SqliteWhereInGroupBy)->Unit(benchmark::kMillisecond);

// The column menu's list: the distinct customers.
void BM_GridDistinctValues(benchmark::State& state) {
  TSalesGrid t;
  int32_t values = 0;
  for (auto _ : state) {
    TFilterItem& item = t.grid.GetFilterItem("CLIENTE");
    values = item.DistinctValues->RecordCount();
    item.DistinctValues.reset();
  }
  state.counters["values"] = values;
}
BENCHMARK(BM_GridDistinctValues)->Unit(benchmark::kMillisecond);

void BM_SqliteSelectDistinct(benchmark::State& state) {
  RunSqlite(state, "SELECT DISTINCT CLIENTE FROM VENDA");
}
BENCHMARK(BM_SqliteSelectDistinct)->Unit(benchmark::kMillisecond);

// Grouped by date (400 days), with the first state.range(0) days collapsed;
// the collapse filter alone is applied again.
void BM_CollapseFilter(benchmark::State& state) {
  TSalesGrid t;
  t.grid.SetGroupFields({"DATA"});
  TGroupItem& days = *t.grid.GroupItem("DATA");
  for (int32_t day = 0; day < state.range(0); ++day) days.Toggle({"DATA"}, {Variant::FromDate(45000 + day)});
  for (auto _ : state) t.grid.ApplyFilters(false, 1);
  state.counters["rows"] = t.view.RecordCount();
}
BENCHMARK(BM_CollapseFilter)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
