// The reports' recordset adapter beside SQLite in memory, in the same run:
// - Join: 100,000 left rows against 100,000 right rows on an integer key
//   (the right side in another order); SQLite joins the same tables over an
//   index of the right key and steps every row, reading every column;
// - AppendFrom: 1,000,000 rows of four fields appended from another rowset
//   whose fields stand in another order; SQLite runs INSERT ... SELECT.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "reports/rendering/recordset_adapter.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

constexpr int32_t kJoinRows = 100000;
constexpr int32_t kAppendRows = 1000000;

// One check serves exec, prepare and step, so SQLITE_ROW and SQLITE_DONE pass as well as
// SQLITE_OK. Any other code throws with the connection's last message.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Letter A gets size 20 and any other letter size 10 without decimals. The longest generated
// texts, such as "item 999", have 8 characters. Callers append values by position, in the order of
// the fields given here.
std::unique_ptr<TkuvRecordset> NewRecordset(const std::vector<std::pair<const char*, char>>& fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const auto& [name, letter] : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(letter == 'A' ? 20 : 10);
    def.SetDecimals(0);
  }
  // In memory, as SQLite's side.
  std::unique_ptr<TkuvRecordset> recordset = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  recordset->SetFieldDefs(std::move(defs));
  return recordset;
}

// Left: ID, QTD, NOME; right (keys from the last down): RID, PRECO, GRUPO.
IntfPtr<TkuvRecordsetAdapter> JoinSide(bool left) {
  auto recordset = left ? NewRecordset({{"ID", 'N'}, {"QTD", 'N'}, {"NOME", 'A'}})
                        : NewRecordset({{"RID", 'N'}, {"PRECO", 'N'}, {"GRUPO", 'A'}});
  for (int32_t i = 0; i < kJoinRows; ++i) {
    // Each key from 0 to 99,999 occurs once per side, so the join must give exactly kJoinRows
    // rows. The first row has key 0 on the left and 99,999 on the right.
    const int32_t key = left ? i : kJoinRows - 1 - i;
    // The other two values derive from the key alone: key 1234 gives 70 and "item 234" on either
    // side.
    recordset->AppendValues(std::vector<Variant>{key, key % 97, std::string("item ") + std::to_string(key % 1000)});
  }
  return IntfPtr<TkuvRecordsetAdapter>(new TkuvRecordsetAdapter(std::move(recordset)));
}

// Holds the same rows as the two JoinSide recordsets, in the same order. The caller owns the
// connection and closes it.
sqlite3* JoinDatabase() {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  // The transaction begun here stays open until the COMMIT below, so the 200,000 inserts do not
  // each commit on their own.
  Check(sqlite3_exec(db,
                     "CREATE TABLE l (id INTEGER, qtd INTEGER, nome TEXT); CREATE TABLE r (rid INTEGER, preco INTEGER, "
                     "grupo TEXT); BEGIN",
                     nullptr, nullptr, nullptr),
        db);
  for (const char* table : {"l", "r"}) {
    sqlite3_stmt* insert = nullptr;
    // A table name cannot be a bound parameter, so it is joined into the text.
    Check(sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + table + " VALUES (?,?,?)").c_str(), -1, &insert,
                             nullptr),
          db);
    for (int32_t i = 0; i < kJoinRows; ++i) {
      const int32_t key = table[0] == 'l' ? i : kJoinRows - 1 - i;
      const std::string name = "item " + std::to_string(key % 1000);
      sqlite3_bind_int(insert, 1, key);
      sqlite3_bind_int(insert, 2, key % 97);
      // SQLite must copy the text: the binding survives the reset, while name is destroyed at the
      // end of each pass.
      sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      Check(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  // The index is built once over the loaded rows instead of being updated by every insert.
  Check(sqlite3_exec(db, "COMMIT; CREATE INDEX r_rid ON r (rid);", nullptr, nullptr, nullptr), db);
  return db;
}

// Both sides are built once, outside the timing, and joined again in each iteration. The time
// covers the join, the reading and the release of the joined rows.
void BM_AdapterJoinFields(benchmark::State& state) {
  IntfPtr<TkuvRecordsetAdapter> left = JoinSide(true);
  IntfPtr<TkuvRecordsetAdapter> right = JoinSide(false);
  for (auto _ : state) {
    IntfPtr<IkuvWriteData> joined = left->Join(right.get(), {"ID"}, {"RID"}, 0);
    if (joined->RowCount() != kJoinRows) state.SkipWithError("wrong row count");
    // Every row stepped, as SQLite's side reads it.
    TkuvRecordset& rows = static_cast<TkuvRecordsetAdapter*>(joined.get())->Recordset();
    int64_t sum = 0;
    // The text lengths are summed and handed to DoNotOptimize so that the compiler cannot drop the
    // reads.
    for (rows.First(); !rows.Eof(); rows.Next()) sum += rows.FieldText(4).size() + rows.FieldText(2).size();
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SqliteJoin(benchmark::State& state) {
  sqlite3* db = JoinDatabase();
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    // Preparing inside the loop counts SQLite's parsing and planning in the time of each join.
    Check(sqlite3_prepare_v2(db, "SELECT l.id, l.qtd, l.nome, r.rid, r.preco, r.grupo FROM l JOIN r ON r.rid = l.id",
                             -1, &select, nullptr),
          db);
    int64_t rows = 0, sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      // Asking for the byte length of an integer column makes SQLite convert it to text, so this
      // side produces texts too.
      for (int c = 0; c < 6; ++c) sum += sqlite3_column_bytes(select, c);
      ++rows;
    }
    // The statement must be finalized before sqlite3_close, which refuses to close a connection
    // that still has one.
    sqlite3_finalize(select);
    if (rows != kJoinRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}

// Position 1 is the number B here but the text C in AppendSource, so the two rowsets do not line
// up by position.
const std::vector<std::pair<const char*, char>> kAppendFields = {{"A", 'N'}, {"B", 'N'}, {"C", 'A'}, {"D", 'N'}};

IntfPtr<IkuvData> AppendSource() {
  // The source keeps the same fields in another order.
  auto recordset = NewRecordset({{"D", 'N'}, {"C", 'A'}, {"B", 'N'}, {"A", 'N'}});
  // Row 250 holds D 1750, C "texto 50", B 3 and A 250. The largest D is 6,999,993, well within
  // int32_t.
  for (int32_t i = 0; i < kAppendRows; ++i)
    recordset->AppendValues(std::vector<Variant>{i * 7, std::string("texto ") + std::to_string(i % 100), i % 13, i});
  return IntfPtr<IkuvData>(new TkuvRecordsetAdapter(std::move(recordset)));
}

void BM_AdapterAppendFrom(benchmark::State& state) {
  IntfPtr<IkuvData> source = AppendSource();
  for (auto _ : state) {
    // A new, empty target per iteration keeps the row count check exact; creating and freeing it
    // is part of the time.
    IntfPtr<TkuvRecordsetAdapter> target(new TkuvRecordsetAdapter(NewRecordset(kAppendFields)));
    target->AppendRows(source.get());
    if (target->RowCount() != kAppendRows) state.SkipWithError("wrong row count");
  }
}

void BM_SqliteInsertSelect(benchmark::State& state) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  Check(sqlite3_exec(db, "CREATE TABLE s (d INTEGER, c TEXT, b INTEGER, a INTEGER); BEGIN", nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO s VALUES (?,?,?,?)", -1, &insert, nullptr), db);
  for (int32_t i = 0; i < kAppendRows; ++i) {
    const std::string text = "texto " + std::to_string(i % 100);
    sqlite3_bind_int(insert, 1, i * 7);
    sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, i % 13);
    sqlite3_bind_int(insert, 4, i);
    Check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // Ends the loading transaction, so the timed statements commit on their own.
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  for (auto _ : state) {
    // Creating and dropping t within the timed text gives each iteration an empty table. The named
    // columns put s's reversed order right.
    Check(sqlite3_exec(db,
                       "CREATE TABLE t (a INTEGER, b INTEGER, c TEXT, d INTEGER); INSERT INTO t (a, b, c, d) SELECT a, "
                       "b, c, d FROM s; DROP TABLE t;",
                       nullptr, nullptr, nullptr),
          db);
  }
  sqlite3_close(db);
}

// With a fixed count the library does not rerun the function to find one, which would build the
// tables again each time.
BENCHMARK(BM_AdapterJoinFields)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteJoin)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AdapterAppendFrom)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
