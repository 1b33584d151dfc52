// The cube beside SQLite (in memory) on 1,000,000 seeded rows: UF (27
// texts), CIDADE (500 texts), MES (24 integers), VALOR N 15.2, QTD N 0. The
// cube loads the rows, then builds the six levels that rows (UF, CIDADE) by
// columns MES with totals need; SQLite runs the same six GROUP BYs as one
// UNION ALL over a table filled beforehand, stepping every row. One run per
// repetition, five repetitions; each reports its grand total of VALOR (the
// same for both, and for pandas in scripts/bench-cube-peers, which makes the
// same rows from the same generator) and the peak resident memory.
//   CubeLevels        the six levels alone, over a cube loaded beforehand
//                     (a new slice per run), every row of every level read
//   DuckDbGroupingSets  the peer of CubeLevels: DuckDB, one thread, over a
//                     table filled beforehand, GROUP BY GROUPING SETS of the
//                     same six, every result row read (skipped where make
//                     bench installed no DuckDB)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "bench/bench_memory.h"
#include "bench/duckdb_peer.h"
#include "bench/cube_rows_for_bench.h"
#include "reports/dashboards/cube/slice.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordset/record_writer.h"

namespace kuv {
namespace {

constexpr int32_t kRows = 1000000;

const std::vector<std::vector<std::string>> kLevels{{"UF", "CIDADE", "MES"}, {"UF", "CIDADE"}, {"UF", "MES"},
                                                    {"UF"}, {"MES"}, {}};

void BM_Cube(benchmark::State& state) {
  static std::unique_ptr<TkuvRecordset> source = bench::CubeSource(kRows);
  bench::ResetPeakResident();
  double total = 0;
  for (auto _ : state) {
    TkuvCube cube;
    cube.FactNames() = {"VALOR", "QTD"};
    cube.Load(*source);
    TkuvSlice slice(cube);
    for (const auto& fields : kLevels) benchmark::DoNotOptimize(slice.Level(fields, true));
    total = slice.Level({}, false)->GetValue("VALOR").ToDouble();
  }
  state.counters["grand_total"] = total;
  state.counters["peak_rss_MB"] = bench::PeakResidentMB();
}

// Reads both facts of every record of the level, as the peer reads its sums.
double ReadFacts(TkuvLevel& level) {
  const std::vector<int32_t> facts{level.FieldIndex("VALOR"), level.FieldIndex("QTD")};
  TRecordReader reader(level, facts, true);
  double sum = 0;
  for (int32_t r = 0; r < level.RecordCount(); ++r) {
    reader.Read(r);
    for (int32_t fact : facts) sum += reader.Number(fact);
  }
  return sum;
}

void BM_CubeLevels(benchmark::State& state) {
  static std::unique_ptr<TkuvCube> cube = [] {
    auto loaded = std::make_unique<TkuvCube>();
    loaded->FactNames() = {"VALOR", "QTD"};
    loaded->Load(*bench::CubeSource(kRows));
    return loaded;
  }();
  bench::ResetPeakResident();
  double total = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    TkuvSlice slice(*cube);
    rows = 0;
    for (const auto& fields : kLevels) {
      TkuvLevel* level = slice.Level(fields, true);
      benchmark::DoNotOptimize(ReadFacts(*level));
      rows += level->RecordCount();
    }
    total = slice.Level({}, false)->GetValue("VALOR").ToDouble();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["grand_total"] = total;
  state.counters["peak_rss_MB"] = bench::PeakResidentMB();
}

void BM_DuckDbGroupingSets(benchmark::State& state) {
  bench::TDuckDb& duck = bench::TDuckDb::Get();
  if (!duck.Available()) {
    state.SkipWithError(duck.Missing().c_str());
    return;
  }
  static const bool filled = [&] {
    duck.Exec("CREATE TABLE v (uf VARCHAR, cidade VARCHAR, mes INTEGER, valor DECIMAL(15, 2), qtd INTEGER)");
    bench::TDuckDb::TAppender append(duck, "v");
    bench::ForEachCubeRow(kRows, [&](const bench::TCubeRow& row) {
      append.Text(row.Uf);
      append.Text(row.Cidade);
      append.Int(row.Mes);
      append.Double(static_cast<double>(row.Cents) / 100.0);
      append.Int(row.Qtd);
      append.EndRow();
    });
    return true;
  }();
  benchmark::DoNotOptimize(filled);
  // The sums first: the peer reads the numeric columns it is given.
  const char* query =
      "SELECT SUM(valor), SUM(qtd), mes, uf, cidade FROM v "
      "GROUP BY GROUPING SETS ((uf, cidade, mes), (uf, cidade), (uf, mes), (uf), (mes), ())";
  bench::ResetPeakResident();
  int64_t rows = 0;
  for (auto _ : state) rows = duck.Query(query, 3);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MB"] = bench::PeakResidentMB();
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* FilledDatabase() {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  Check(sqlite3_exec(db, "CREATE TABLE v(uf TEXT, cidade TEXT, mes INTEGER, valor NUMERIC, qtd INTEGER)", nullptr,
                     nullptr, nullptr),
        db);
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO v VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr), db);
  bench::ForEachCubeRow(kRows, [&](const bench::TCubeRow& row) {
    sqlite3_bind_text(insert, 1, row.Uf.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, row.Cidade.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, row.Mes);
    sqlite3_bind_double(insert, 4, static_cast<double>(row.Cents) / 100.0);
    sqlite3_bind_int(insert, 5, row.Qtd);
    Check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  return db;
}

void BM_Sqlite(benchmark::State& state) {
  static sqlite3* db = FilledDatabase();
  const char* query =
      "SELECT uf, cidade, mes, SUM(valor), SUM(qtd) FROM v GROUP BY uf, cidade, mes "
      "UNION ALL SELECT uf, cidade, NULL, SUM(valor), SUM(qtd) FROM v GROUP BY uf, cidade "
      "UNION ALL SELECT uf, NULL, mes, SUM(valor), SUM(qtd) FROM v GROUP BY uf, mes "
      "UNION ALL SELECT uf, NULL, NULL, SUM(valor), SUM(qtd) FROM v GROUP BY uf "
      "UNION ALL SELECT NULL, NULL, mes, SUM(valor), SUM(qtd) FROM v GROUP BY mes "
      "UNION ALL SELECT NULL, NULL, NULL, SUM(valor), SUM(qtd) FROM v";
  bench::ResetPeakResident();
  double total = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, query, -1, &statement, nullptr), db);
    int64_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      if (sqlite3_column_type(statement, 0) == SQLITE_NULL && sqlite3_column_type(statement, 2) == SQLITE_NULL) {
        total = sqlite3_column_double(statement, 3);
      }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["grand_total"] = total;
  state.counters["peak_rss_MB"] = bench::PeakResidentMB();
}

void Statistics(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_Cube)->Apply(Statistics);
BENCHMARK(BM_Sqlite)->Apply(Statistics);
BENCHMARK(BM_CubeLevels)->Apply(Statistics);
BENCHMARK(BM_DuckDbGroupingSets)->Apply(Statistics);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
