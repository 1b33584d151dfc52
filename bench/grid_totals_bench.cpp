// The data grid's totals ("Calcular Totais") over 100,000 sales held in a
// method view, against a direct loop over the same recordset converting the
// same stored values, and SQLite's sum() over the same rows in memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/sales_rows_for_bench.h"
#include "bench/sqlite_sales_for_bench.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"

namespace kuv {
namespace {

constexpr int32_t kSales = 100000;

std::unique_ptr<TkuvRecordset> Sales() { return bench::SalesRecordset(kSales); }

// The summed fields of the sales: VENDA, CLIENTE, PRODUTO, QUANTIDADE and VALOR.
const std::vector<int32_t> kSummed{0, 2, 3, 4, 5};

void BM_CalcTotals(benchmark::State& state) {
  TWinControl form;
  form.SetBounds(0, 0, 600, 400);
  TDBGridEx grid;
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 600, 400);
  form.HandleNeeded();
  TkuvMethodView view;
  view.SetClientRecordset(Sales().release());
  view.Open();
  TDataSource source;
  source.SetDataSet(&view);
  grid.SetDataSource(&source);
  for (auto _ : state) grid.CalcTotals(true);
  state.counters["VALOR"] = grid.Totals[5];
}
BENCHMARK(BM_CalcTotals)->Unit(benchmark::kMillisecond);

void BM_DirectRecordsetLoop(benchmark::State& state) {
  auto rs = Sales();
  std::vector<double> totals;
  for (auto _ : state) {
    totals.assign(static_cast<size_t>(rs->FieldCount()), 0.0);
    for (rs->First(); !rs->Eof(); rs->Next())
      for (int32_t i : kSummed)
        if (!rs->IsNull(i)) totals[static_cast<size_t>(i)] += rs->DataToVariant(rs->FieldData(i), i).ToDouble();
    benchmark::DoNotOptimize(totals.data());
  }
  state.counters["VALOR"] = totals[5];
}
BENCHMARK(BM_DirectRecordsetLoop)->Unit(benchmark::kMillisecond);

void BM_SqliteSum(benchmark::State& state) {
  bench::TSqliteSales sales(kSales);
  sqlite3* db = sales.db;
  sqlite3_stmt* sum = nullptr;
  bench::SqliteCheck(sqlite3_prepare_v2(db, "SELECT sum(VENDA), sum(CLIENTE), sum(PRODUTO), sum(QUANTIDADE), sum(VALOR) FROM VENDA",
                                        -1, &sum, nullptr),
                     db);
  double valor = 0;
  for (auto _ : state) {
    bench::SqliteCheck(sqlite3_step(sum), db);
    valor = sqlite3_column_double(sum, 4);
    sqlite3_reset(sum);
  }
  sqlite3_finalize(sum);
  state.counters["VALOR"] = valor;
}
BENCHMARK(BM_SqliteSum)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
