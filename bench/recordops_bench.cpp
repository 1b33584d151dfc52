// Recordset operations beside SQLite (in memory) on the same generated
// 1 000 000 rows: sort by two keys, filter by an expression, group by one key
// with 10, 10 000 and 1 000 000 groups (sum and count), join with 100 000
// rows on a key, and hash-index lookups; then the external sort of 10 000 000
// fixed-size keys, whose memory stays within its run size.
//
// The SQLite side steps through every result row of the equivalent query
// (reading the columns a caller would read); the recordset side produces the
// same result (an index in the sorted or filtered order, a grouped or joined
// recordset). Counters: rows per second, the process's peak resident memory
// during the benchmark, and that peak over the memory held when it started
// (peak_growth_MB); of the resident memory, the pages of mapped files
// (file_pages_MB: the page cache's, as the recordsets read their temporary
// files where the kernel holds them).
//
// Beside them, the same work on both sides at 1 000 000 and 10 000 000 rows
// (the argument is the row count): sort and read every row in order, filter
// and read every match, group with SQLite unable to use the lookup index
// ("+key"), and join. The peak resident memory is each benchmark's own, and
// the SQLite side shows the size of its in-memory database (sqlite_db_MB).
//
// DuckDB (one thread, an in-memory database of the same generated rows) runs
// the same queries beside them, reading every result row as the SQLite side
// does; only the query is timed. Its join is also run ordered by the key, as
// the recordset's merge join gives its rows. Its rows say "skipped" where the library is
// not installed (make bench installs it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_memory.h"
#include "bench/duckdb_peer.h"
#include "server/common/recordops/fix_rec_sort.h"
#include "server/common/recordops/merge_join.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/copy_streams.h"

namespace {

using namespace kuv;

constexpr int32_t kRows = 1000000;
constexpr int32_t kRows10M = 10000000;
constexpr int32_t kJoinRows = 100000;
constexpr int32_t kLookups = 100000;

struct TRow {
  int32_t Id, K1, G10, G10K, G1M, J;
  double K2, V;
  std::string T;
};

// Generated once per row count; G1M is unique (one group per row).
const std::vector<TRow>& Rows(int32_t count = kRows) {
  static std::map<int32_t, std::vector<TRow>> made;
  auto [found, inserted] = made.try_emplace(count);
  if (inserted) {
    std::mt19937 random(42);
    std::vector<int32_t> unique(count);
    for (int32_t i = 0; i < count; ++i) unique[i] = i;
    std::shuffle(unique.begin(), unique.end(), random);
    std::vector<TRow>& result = found->second;
    result.resize(count);
    for (int32_t i = 0; i < count; ++i) {
      result[i] = {i, static_cast<int32_t>(random() % 1000), static_cast<int32_t>(random() % 10),
                   static_cast<int32_t>(random() % 10000), unique[i], static_cast<int32_t>(random() % kJoinRows),
                   static_cast<double>(random() % 100000) / 100, static_cast<double>(random() % 100000) / 100,
                   "cliente " + std::to_string(random() % 5000)};
    }
  }
  return found->second;
}

std::unique_ptr<TKUVSymbolDefs> Schema(std::initializer_list<std::tuple<const char*, char, int, int>> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (auto [name, letter, size, decimals] : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(static_cast<uint16_t>(size));
    def.SetDecimals(static_cast<uint8_t>(decimals));
  }
  return defs;
}

// Reads the first columns of every row (from column from on), as the peers
// step through their results reading each column.
double ReadEveryRow(TkuvRecordset& recordset, int32_t columns = 1, int32_t from = 0) {
  double sum = 0;
  for (recordset.First(); !recordset.Eof(); recordset.Next())
    for (int32_t c = from; c < from + columns; ++c) sum += recordset.GetValueByIndex(c).ToDouble();
  return sum;
}

// A table of the rows, read once, as SQLite's pages were touched while it
// inserted: every benchmark finds the data in the recordset's read window.
std::unique_ptr<TkuvRecordset> NewTable(int32_t count) {
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(Schema({{"ID", 'N', 8, 0}, {"K1", 'N', 8, 0}, {"K2", 'N', 8, 2}, {"G10", 'N', 8, 0},
                                  {"G10K", 'N', 8, 0}, {"G1M", 'N', 8, 0}, {"J", 'N', 8, 0}, {"V", 'N', 8, 2},
                                  {"T", 'A', 20, 0}}));
  std::vector<Variant> values(9);
  for (const TRow& r : Rows(count)) {
    values = {r.Id, r.K1, r.K2, r.G10, r.G10K, r.G1M, r.J, r.V, r.T};
    recordset->AppendValues(values);
  }
  ReadEveryRow(*recordset);
  return recordset;
}

// The table of the count shared by the benchmarks.
TkuvRecordset& Table(int32_t count = kRows) {
  static std::map<int32_t, std::unique_ptr<TkuvRecordset>> made;
  std::unique_ptr<TkuvRecordset>& table = made[count];
  if (!table) table = NewTable(count);
  return *table;
}

TkuvRecordset& JoinTable() {
  static std::unique_ptr<TkuvRecordset> table = [] {
    auto recordset = std::make_unique<TkuvRecordset>();
    recordset->SetFieldDefs(Schema({{"J", 'N', 8, 0}, {"W", 'N', 8, 0}}));
    for (int32_t i = kJoinRows - 1; i >= 0; --i) recordset->AppendValues(std::vector<Variant>{i, i * 3});
    return recordset;
  }();
  return *table;
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Bytes SQLite took for each database (tables and the g1m index).
std::map<int32_t, int64_t>& DatabaseBytes() {
  static std::map<int32_t, int64_t> bytes;
  return bytes;
}

sqlite3* Sqlite(int32_t count = kRows) {
  static std::map<int32_t, sqlite3*> made;
  sqlite3*& db = made[count];
  if (!db) {
    int64_t before = sqlite3_memory_used();
    sqlite3* d = nullptr;
    Check(sqlite3_open(":memory:", &d), d);
    Check(sqlite3_exec(d,
                       "CREATE TABLE t (id INTEGER, k1 INTEGER, k2 REAL, g10 INTEGER, g10k INTEGER, g1m INTEGER, "
                       "j INTEGER, v REAL, t TEXT);"
                       "CREATE TABLE s (jid INTEGER PRIMARY KEY, w INTEGER);",
                       nullptr, nullptr, nullptr),
          d);
    Check(sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr), d);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(d, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), d);
    for (const TRow& r : Rows(count)) {
      int32_t ints[] = {r.Id, r.K1};
      for (int k = 0; k < 2; ++k) sqlite3_bind_int(insert, 1 + k, ints[k]);
      sqlite3_bind_double(insert, 3, r.K2);
      int32_t more[] = {r.G10, r.G10K, r.G1M, r.J};
      for (int k = 0; k < 4; ++k) sqlite3_bind_int(insert, 4 + k, more[k]);
      sqlite3_bind_double(insert, 8, r.V);
      sqlite3_bind_text(insert, 9, r.T.data(), static_cast<int>(r.T.size()), SQLITE_STATIC);
      Check(sqlite3_step(insert), d);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_prepare_v2(d, "INSERT INTO s VALUES (?,?)", -1, &insert, nullptr), d);
    for (int32_t i = 0; i < kJoinRows; ++i) {
      sqlite3_bind_int(insert, 1, i);
      sqlite3_bind_int(insert, 2, i * 3);
      Check(sqlite3_step(insert), d);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(d, "COMMIT; CREATE INDEX t_g1m ON t (g1m);", nullptr, nullptr, nullptr), d);
    DatabaseBytes()[count] = sqlite3_memory_used() - before;
    db = d;
  }
  return db;
}

// Resident memory and page faults when the benchmark started its own peak (StartPeak).
double gStartMB = 0;
long gStartFaults = 0;

// The peak resident memory from here on is the benchmark's own: its growth
// over the tables made before shows as peak_growth_MB, and the pages it
// touches fresh as faults_per_Mrow.
void StartPeak() {
  bench::ResetPeakResident();
  gStartMB = bench::ResidentMB();
  gStartFaults = bench::MinorFaults();
}

void Report(benchmark::State& state, int64_t rows) {
  // rows per iteration over the time of one.
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = bench::PeakResidentMB();
  state.counters["peak_growth_MB"] = bench::PeakResidentMB() - gStartMB;
  state.counters["file_pages_MB"] = bench::FileResidentMB();
  double megarows = static_cast<double>(rows) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["faults_per_Mrow"] = static_cast<double>(bench::MinorFaults() - gStartFaults) / megarows;
}

void ReportSqlite(benchmark::State& state, int32_t rows) {
  Report(state, rows);
  state.counters["sqlite_db_MB"] = static_cast<double>(DatabaseBytes()[rows]) / (1 << 20);
}

// Steps through every row of a query, reading the given number of columns.
int64_t RunQuery(const char* sql, int columns, int32_t count = kRows) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(Sqlite(count), sql, -1, &statement, nullptr), Sqlite(count));
  int64_t rows = 0;
  double sum = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) sum += sqlite3_column_double(statement, c);
    ++rows;
  }
  sqlite3_finalize(statement);
  benchmark::DoNotOptimize(sum);
  return rows;
}

// ---- DuckDB --------------------------------------------------------------------

// The generated rows as DuckDB's tables t<count> and s (the join's side);
// false, with the benchmark marked skipped, where DuckDB cannot be used.
bool DuckDbReady(benchmark::State& state, int32_t count) {
  bench::TDuckDb& duck = bench::TDuckDb::Get();
  if (!duck.Available()) {
    state.SkipWithError(duck.Missing().c_str());
    return false;
  }
  static const bool joinSide = [&] {
    duck.Exec("CREATE TABLE s (jid INTEGER, w INTEGER)");
    bench::TDuckDb::TAppender append(duck, "s");
    for (int32_t i = 0; i < kJoinRows; ++i) {
      append.Int(i);
      append.Int(i * 3);
      append.EndRow();
    }
    return true;
  }();
  static std::map<int32_t, bool> made;
  if (!made[count] && joinSide) {
    std::string table = "t" + std::to_string(count);
    duck.Exec("CREATE TABLE " + table +
              " (id INTEGER, k1 INTEGER, k2 DOUBLE, g10 INTEGER, g10k INTEGER, g1m INTEGER, j INTEGER, v DOUBLE, "
              "t VARCHAR)");
    bench::TDuckDb::TAppender append(duck, table.c_str());
    for (const TRow& r : Rows(count)) {
      for (int32_t value : {r.Id, r.K1}) append.Int(value);
      append.Double(r.K2);
      for (int32_t value : {r.G10, r.G10K, r.G1M, r.J}) append.Int(value);
      append.Double(r.V);
      append.Text(r.T);
      append.EndRow();
    }
    made[count] = true;
  }
  return true;
}

// Runs the query over t<count> (written "t" in sql, the table's alias).
void RunDuckDb(benchmark::State& state, const std::string& sql, int columns, int32_t count) {
  if (!DuckDbReady(state, count)) return;
  std::string aliased = sql;
  size_t from = aliased.find(" FROM t");
  aliased.replace(from, 7, " FROM t" + std::to_string(count) + " t");
  StartPeak();
  for (auto _ : state) benchmark::DoNotOptimize(bench::TDuckDb::Get().Query(aliased, columns));
  Report(state, count);
}

// The table's index in insertion order, put back before each timed run.
class TIndexReset {
 public:
  explicit TIndexReset(TkuvRecordset& table = Table()) : table_(table), original_(std::make_unique<TkuvStream>()) {
    CopyStreams(table_.Index(), *original_, 0);
  }
  void Reset() {
    auto copy = std::make_unique<TkuvStream>();
    CopyStreams(*original_, *copy, 0);
    table_.ExchangeIndex(std::move(copy));
    table_.RecountRecords();
  }

 private:
  TkuvRecordset& table_;
  std::unique_ptr<TkuvStream> original_;
};

// ---- sort by two keys ------------------------------------------------------

const char kSortSql[] = "SELECT id FROM t ORDER BY k1, k2 DESC";

void BM_SqliteSort(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  Sqlite(count);
  StartPeak();
  for (auto _ : state) benchmark::DoNotOptimize(RunQuery(kSortSql, 1, count));
  ReportSqlite(state, count);
}

void BM_DuckDbSort(benchmark::State& state) { RunDuckDb(state, kSortSql, 1, static_cast<int32_t>(state.range(0))); }

// Builds the sorted index only.
void BM_RecordsetSort(benchmark::State& state) {
  TIndexReset reset;
  StartPeak();
  for (auto _ : state) {
    state.PauseTiming();
    reset.Reset();
    state.ResumeTiming();
    Sort(Table(), {"K1", "K2 desc"});
  }
  reset.Reset();
  Report(state, kRows);
}

// Sorts and reads every row in the sorted order: SQLite's work.
void BM_RecordsetSortRead(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  TkuvRecordset& table = Table(count);
  TIndexReset reset(table);
  StartPeak();
  for (auto _ : state) {
    state.PauseTiming();
    reset.Reset();
    state.ResumeTiming();
    Sort(table, {"K1", "K2 desc"});
    benchmark::DoNotOptimize(ReadEveryRow(table));
  }
  reset.Reset();
  Report(state, count);
}

// ---- filter by an expression -----------------------------------------------

const char kFilterSql[] = "SELECT id FROM t WHERE v > 500 AND g10 <> 3";
const char kFilterExpression[] = "(V > 500) and (G10 <> 3)";

void BM_SqliteFilter(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  Sqlite(count);
  StartPeak();
  for (auto _ : state) benchmark::DoNotOptimize(RunQuery(kFilterSql, 1, count));
  ReportSqlite(state, count);
}

void BM_DuckDbFilter(benchmark::State& state) {
  RunDuckDb(state, kFilterSql, 1, static_cast<int32_t>(state.range(0)));
}

// Builds the filtered index only.
void BM_RecordsetFilter(benchmark::State& state) {
  Table();
  StartPeak();
  for (auto _ : state) {
    SetFilter(Table(), kFilterExpression, true);
    benchmark::DoNotOptimize(Table().RecordCount());
  }
  ClearFilter(Table());
  Report(state, kRows);
}

// Filters and reads every match: SQLite's work. The first filter over a
// fresh table, as the peers' first query: no columns kept by an earlier one.
void BM_RecordsetFilterRead(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  StartPeak();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TkuvRecordset> table = NewTable(count);
    state.ResumeTiming();
    SetFilter(*table, kFilterExpression, true);
    benchmark::DoNotOptimize(ReadEveryRow(*table));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  Report(state, count);
}

// The same over the shared table, whose columns earlier filters kept: the
// second filter over the same records keeps them.
void BM_RecordsetFilterReadKept(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  TkuvRecordset& table = Table(count);
  for (int pass = 0; pass < 2; ++pass) SetFilter(table, kFilterExpression, true);
  StartPeak();
  for (auto _ : state) {
    SetFilter(table, kFilterExpression, true);
    benchmark::DoNotOptimize(ReadEveryRow(table));
  }
  ClearFilter(table);
  Report(state, count);
}

// ---- group by one key ------------------------------------------------------

const char* const kGroupKeys[] = {"G10", "G10K", "G1M"};

// Arguments: the key (0 to 2), the row count, and whether SQLite may use the
// lookup test's index on G1M ("+key" keeps it from any index).
void BM_SqliteGroup(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(1));
  Sqlite(count);
  std::string key = kGroupKeys[state.range(0)];
  std::string by = state.range(2) ? key : "+" + key;
  std::string sql = "SELECT " + key + ", SUM(v), COUNT(v) FROM t GROUP BY " + by;
  StartPeak();
  for (auto _ : state) benchmark::DoNotOptimize(RunQuery(sql.c_str(), 3, count));
  ReportSqlite(state, count);
}

void BM_DuckDbGroup(benchmark::State& state) {
  std::string key = kGroupKeys[state.range(0)];
  RunDuckDb(state, "SELECT " + key + ", SUM(v), COUNT(v) FROM t GROUP BY " + key, 3,
            static_cast<int32_t>(state.range(1)));
}

void BM_RecordsetGroup(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(1));
  TkuvRecordset& table = Table(count);
  TGroupOptions options;
  std::string key = kGroupKeys[state.range(0)];
  options.Columns = {key, "SUM(V) as S", "COUNT(V) as C"};
  StartPeak();
  // Every result row read, as the peers step through theirs.
  for (auto _ : state) benchmark::DoNotOptimize(ReadEveryRow(*Group(table, options), 3));
  Report(state, count);
}

// ---- join by 100 000 rows ---------------------------------------------------------

const char kJoinSql[] = "SELECT t.id, t.v, s.w FROM t JOIN s ON t.j = s.jid";

void BM_SqliteJoin(benchmark::State& state) {
  auto count = static_cast<int32_t>(state.range(0));
  Sqlite(count);
  StartPeak();
  for (auto _ : state) benchmark::DoNotOptimize(RunQuery(kJoinSql, 3, count));
  ReportSqlite(state, count);
}

void BM_DuckDbJoin(benchmark::State& state) { RunDuckDb(state, kJoinSql, 3, static_cast<int32_t>(state.range(0))); }

// The join's rows in key order: what a merge join gives, so equal work.
void BM_DuckDbJoinInKeyOrder(benchmark::State& state) {
  RunDuckDb(state, std::string(kJoinSql) + " ORDER BY t.j", 3, static_cast<int32_t>(state.range(0)));
}

// Joins the table with right by key, every result row read (three columns
// from column from on), as the peers do; reports the table's rows.
void RunJoins(benchmark::State& state, TkuvRecordset& table, TkuvRecordset& right, const char* key, int32_t from) {
  TIndexReset reset(table);
  StartPeak();
  for (auto _ : state) {
    state.PauseTiming();
    reset.Reset();
    state.ResumeTiming();
    TkuvRecordset joined;
    MergeJoin(joined, table, right, {"ID", "V", "W"}, {key}, false);
    benchmark::DoNotOptimize(ReadEveryRow(joined, 3, from));
  }
  reset.Reset();
  Report(state, table.RecordCount());
}

void BM_RecordsetJoin(benchmark::State& state) {
  TkuvRecordset& table = Table(static_cast<int32_t>(state.range(0)));
  RunJoins(state, table, JoinTable(), "J", 0);
}

// A join by a text key, whose values the variant comparers compare: the
// table's "cliente N" texts against 5 000 customers, the number columns
// after the key read. The argument says whether the table's records are
// placed by the customers' key ranks (1, as a join does) or sorted (0),
// side by side in one run.
void BM_RecordsetJoinByText(benchmark::State& state) {
  static std::unique_ptr<TkuvRecordset> customers = [] {
    auto recordset = std::make_unique<TkuvRecordset>();
    recordset->SetFieldDefs(Schema({{"T", 'A', 20, 0}, {"W", 'N', 8, 0}}));
    for (int32_t i = 4999; i >= 0; --i) recordset->AppendValues(std::vector<Variant>{"cliente " + std::to_string(i), i * 3});
    return recordset;
  }();
  SetMergeJoinPlacesByRanks(state.range(0) != 0);
  RunJoins(state, Table(), *customers, "T", 1);
  SetMergeJoinPlacesByRanks(true);
}

// ---- hash lookups --------------------------------------------------------------

std::vector<int32_t> LookupKeys() {
  std::mt19937 random(5);
  std::vector<int32_t> keys(kLookups);
  for (int32_t& key : keys) key = static_cast<int32_t>(random() % (kRows + kRows / 10));
  return keys;
}

void BM_SqliteLookup(benchmark::State& state) {
  std::vector<int32_t> keys = LookupKeys();
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(Sqlite(), "SELECT id FROM t WHERE g1m = ?", -1, &statement, nullptr), Sqlite());
  StartPeak();
  int64_t found = 0;
  for (auto _ : state) {
    for (int32_t key : keys) {
      sqlite3_bind_int(statement, 1, key);
      if (sqlite3_step(statement) == SQLITE_ROW) found += sqlite3_column_int(statement, 0) >= 0;
      sqlite3_reset(statement);
    }
  }
  sqlite3_finalize(statement);
  benchmark::DoNotOptimize(found);
  Report(state, kLookups);
}

void BM_RecordsetLookup(benchmark::State& state) {
  std::vector<int32_t> keys = LookupKeys();
  AddIndex(Table(), {"G1M"}, false, false);
  StartPeak();
  int64_t found = 0;
  std::vector<std::string> names{"G1M"};
  std::vector<Variant> values(1);
  for (auto _ : state) {
    for (int32_t key : keys) {
      values[0] = key;
      found += Locate(Table(), names, values);
    }
  }
  benchmark::DoNotOptimize(found);
  Report(state, kLookups);
}

// ---- the external sort of 10 000 000 keys ------------------------------------------

int32_t CompareKeys16(void*, const uint8_t* a, const uint8_t* b) {
  int64_t x;
  int64_t y;
  std::memcpy(&x, a + 8, 8);
  std::memcpy(&y, b + 8, 8);
  return x < y ? -1 : (x > y ? 1 : 0);
}

void BM_ExternalSort10M(benchmark::State& state) {
  constexpr int64_t kKeys = 10000000;
  constexpr int32_t kKeySize = 16;
  TkuvBufferedTempStream input(1 << 20);
  std::mt19937_64 random(9);
  std::vector<uint8_t> block(kKeySize * 65536);
  for (int64_t done = 0; done < kKeys; done += 65536) {
    for (int i = 0; i < 65536; ++i) {
      int64_t entry = done + i;
      int64_t key = static_cast<int64_t>(random() % 1000000007);
      std::memcpy(block.data() + i * kKeySize, &entry, 8);
      std::memcpy(block.data() + i * kKeySize + 8, &key, 8);
    }
    input.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  }
  TFixRecSort sorter(kKeySize);
  TFixRecSort::TRunSizes sizes = sorter.SizesFor(input.GetSize());
  StartPeak();
  for (auto _ : state) {
    std::unique_ptr<TStream> result;
    sorter.Sort(input, result, nullptr, CompareKeys16);
    benchmark::DoNotOptimize(result->GetSize());
  }
  state.counters["run_MB"] = static_cast<double>(sizes.Run) / (1 << 20);
  Report(state, kKeys);
}

// Each at 1 000 000 rows, and the work SQLite does also at 10 000 000.
BENCHMARK(BM_SqliteSort)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_DuckDbSort)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_RecordsetSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetSortRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_SqliteFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_DuckDbFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_RecordsetFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetFilterRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_RecordsetFilterReadKept)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_SqliteGroup)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->ArgsProduct({{0, 1, 2}, {kRows}, {1}})->ArgsProduct({{0, 1, 2}, {kRows, kRows10M}, {0}});
BENCHMARK(BM_DuckDbGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->ArgsProduct({{0, 1, 2}, {kRows, kRows10M}});
BENCHMARK(BM_RecordsetGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->ArgsProduct({{0, 1, 2}, {kRows, kRows10M}});
BENCHMARK(BM_SqliteJoin)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_DuckDbJoin)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_DuckDbJoinInKeyOrder)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_RecordsetJoin)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kRows)->Arg(kRows10M);
BENCHMARK(BM_RecordsetJoinByText)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(BM_SqliteLookup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetLookup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExternalSort10M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
