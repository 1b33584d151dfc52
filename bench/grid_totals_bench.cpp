// The data grid's totals ("Calcular Totais") over 100,000 sales held in a
// method view, against a direct loop over the same recordset converting the
// same stored values, and SQLite's sum() over the same rows in memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

constexpr int32_t kSales = 100000;

std::vector<std::vector<Variant>> SaleRows() {
  std::vector<std::vector<Variant>> rows;
  for (int32_t i = 1; i <= kSales; ++i)
    rows.push_back({Variant(i), Variant(1 + i % 50), Variant(1 + i % 9), Variant(i * 1.25), Variant("Faturada")});
  return rows;
}

std::unique_ptr<TkuvRecordset> Sales() {
  auto rs = test::Table({{"VENDA", 'N', 10}, {"CLIENTE", 'N', 10}, {"QUANTIDADE", 'N', 10}, {"VALOR", 'N', 15, 2},
                         {"SITUACAO", 'A', 20}},
                        SaleRows());
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;
  return rs;
}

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
  state.counters["VALOR"] = grid.Totals[3];
}
BENCHMARK(BM_CalcTotals)->Unit(benchmark::kMillisecond);

void BM_DirectRecordsetLoop(benchmark::State& state) {
  auto rs = Sales();
  const std::vector<int32_t> summed{0, 1, 2, 3};
  std::vector<double> totals(4);
  for (auto _ : state) {
    totals.assign(4, 0.0);
    for (rs->First(); !rs->Eof(); rs->Next())
      for (int32_t i : summed)
        if (!rs->IsNull(i)) totals[static_cast<size_t>(i)] += rs->DataToVariant(rs->FieldData(i), i).ToDouble();
    benchmark::DoNotOptimize(totals.data());
  }
  state.counters["VALOR"] = totals[3];
}
BENCHMARK(BM_DirectRecordsetLoop)->Unit(benchmark::kMillisecond);

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_SqliteSum(benchmark::State& state) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  Check(sqlite3_exec(db,
                     "CREATE TABLE VENDA (VENDA INTEGER, CLIENTE INTEGER, QUANTIDADE INTEGER, VALOR REAL, "
                     "SITUACAO TEXT); BEGIN",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO VENDA VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr), db);
  for (const auto& row : SaleRows()) {
    for (int i = 0; i < 3; ++i) sqlite3_bind_int(insert, i + 1, row[static_cast<size_t>(i)].ToInt());
    sqlite3_bind_double(insert, 4, row[3].ToDouble());
    sqlite3_bind_text(insert, 5, "Faturada", -1, SQLITE_STATIC);
    Check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* sum = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT sum(VENDA), sum(CLIENTE), sum(QUANTIDADE), sum(VALOR) FROM VENDA", -1, &sum,
                           nullptr),
        db);
  double valor = 0;
  for (auto _ : state) {
    Check(sqlite3_step(sum), db);
    valor = sqlite3_column_double(sum, 3);
    sqlite3_reset(sum);
  }
  sqlite3_finalize(sum);
  sqlite3_close(db);
  state.counters["VALOR"] = valor;
}
BENCHMARK(BM_SqliteSum)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
