// Recordsets beside SQLite: 1 000 000 records of 10 fields (3 integers, 3
// floats, 2 texts of 20 bytes, 2 dates) are appended, scanned, saved to a
// memory stream and loaded back; SQLite (in memory, one transaction,
// prepared statements) inserts and scans the same rows in the same run.
//
// Counters: records per second (records_per_s), bytes per second of the saved
// stream (bytes_per_second), the recordset's data and index bytes against the
// raw size of the values (4 bytes an integer, 8 a float or a date, the bytes
// of each text) as storage_ratio, and the process's peak resident memory.
// SmallRecordsetRoundTrip: a call's recordset of one record built, saved,
// loaded, read and freed (recordsets_per_s).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_memory.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/temp_stream.h"

namespace {

using namespace kuv;
using bench::PeakResidentMB;
using bench::ResidentMB;

constexpr int32_t kRecords = 1000000;
constexpr int32_t kTexts = 64;
constexpr int64_t kRawBytesPerRecord = 3 * 4 + 3 * 8 + 2 * 20 + 2 * 8;

// The rows, generated once: each record takes its values from these columns.
struct TSource {
  std::vector<std::array<int32_t, 3>> Integers;
  std::vector<std::array<double, 3>> Floats;
  std::vector<std::array<double, 2>> Dates;
  std::vector<std::string> Texts;  // kTexts texts of 20 bytes

  TSource() : Integers(kRecords), Floats(kRecords), Dates(kRecords) {
    for (int32_t i = 0; i < kTexts; ++i) {
      std::string text = "cliente " + std::to_string(i * 7919);
      text.resize(20, '.');
      Texts.push_back(text);
    }
    for (int32_t i = 0; i < kRecords; ++i) {
      Integers[i] = {i, i % 1000, -i};
      Floats[i] = {i * 0.25, i / 3.0, 1e6 - i};
      Dates[i] = {40000.0 + i % 3650, 45000.0 + i % 365};
    }
  }
  const std::string& Text(int32_t record, int k) const { return Texts[(record * 7 + k * 13) % kTexts]; }
};

const TSource& Source() {
  static const TSource source;
  return source;
}

void ReportCommon(benchmark::State& state, int64_t records) {
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakResidentMB();
}

// ---- recordsets -----------------------------------------------------------------

std::unique_ptr<TKUVSymbolDefs> Schema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  auto add = [&](const char* name, char letter, uint16_t size, uint8_t decimals) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(size);
    def.SetDecimals(decimals);
  };
  for (const char* name : {"I1", "I2", "I3"}) add(name, 'N', 8, 0);
  for (const char* name : {"F1", "F2", "F3"}) add(name, 'N', 15, 4);
  for (const char* name : {"S1", "S2"}) add(name, 'A', 20, 0);
  for (const char* name : {"D1", "D2"}) add(name, 'D', 10, 0);
  return defs;
}

// Rows are assembled as a caller with a row buffer would: one buffer per
// text combination, whose numbers and dates are overwritten for each record.
std::unique_ptr<TkuvRecordset> Build() {
  const TSource& source = Source();
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(Schema());
  std::vector<std::vector<Variant>> rows(kTexts, std::vector<Variant>(10));
  for (int32_t r = 0; r < kTexts; ++r) {
    for (int k = 0; k < 2; ++k) rows[r][6 + k] = source.Text(r, k);
  }
  for (int32_t i = 0; i < kRecords; ++i) {
    std::vector<Variant>& row = rows[i % kTexts];
    for (int k = 0; k < 3; ++k) row[k] = source.Integers[i][k];
    for (int k = 0; k < 3; ++k) row[3 + k] = source.Floats[i][k];
    for (int k = 0; k < 2; ++k) row[8 + k] = Variant::FromDate(source.Dates[i][k]);
    recordset->AppendValues(row);
  }
  return recordset;
}

// Built once and read once, as SQLite's pages were touched while it
// inserted: the scans find the data in the recordset's read window.
TkuvRecordset& Built() {
  static std::unique_ptr<TkuvRecordset> recordset = [] {
    std::unique_ptr<TkuvRecordset> built = Build();
    for (built->First(); !built->Eof(); built->Next()) benchmark::DoNotOptimize(built->FieldData(0).size());
    return built;
  }();
  return *recordset;
}

const std::string& SavedBytes() {
  static const std::string saved = [] {
    TMemoryStream stream;
    Built().SaveToStream(stream, TkuvRecordset::kFlagDefinitions);
    return stream.ToString();
  }();
  return saved;
}

void BM_RecordsetAppend(benchmark::State& state) {
  Source();
  double ratio = 0;
  double growth = 0;
  for (auto _ : state) {
    double before = ResidentMB();
    std::unique_ptr<TkuvRecordset> recordset = Build();
    growth = ResidentMB() - before;
    ratio = static_cast<double>(recordset->Data().GetSize() + recordset->Index().GetSize()) /
            static_cast<double>(kRawBytesPerRecord * kRecords);
  }
  ReportCommon(state, state.iterations() * int64_t{kRecords});
  // Data and index bytes against the raw values; the resident memory the
  // recordset added (its data and index live in temporary files).
  state.counters["storage_ratio"] = ratio;
  state.counters["rss_growth_MB"] = growth;
  state.counters["raw_MB"] = static_cast<double>(kRawBytesPerRecord * kRecords) / (1024.0 * 1024.0);
}

// Numbers and dates of every record as variants, and the size of each text
// as textSize(recordset, field) reads it.
template <class TextSize>
void ScanThroughVariants(benchmark::State& state, TextSize textSize) {
  TkuvRecordset& recordset = Built();
  for (auto _ : state) {
    double sum = 0;
    for (recordset.First(); !recordset.Eof(); recordset.Next()) {
      for (int32_t i = 0; i < 6; ++i) sum += recordset.GetValueByIndex(i).ToDouble();
      for (int32_t i = 6; i < 8; ++i) sum += static_cast<double>(textSize(recordset, i));
      for (int32_t i = 8; i < 10; ++i) sum += recordset.GetValueByIndex(i).ToDate();
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

// Every value of every record as a variant.
void BM_RecordsetScan(benchmark::State& state) {
  ScanThroughVariants(state, [](TkuvRecordset& r, int32_t i) { return r.GetValueByIndex(i).RawText().size(); });
}

// As above, the texts taken as views (FieldText) by a caller that only
// compares or copies them: no text is copied to the heap.
void BM_RecordsetScanTextViews(benchmark::State& state) {
  ScanThroughVariants(state, [](TkuvRecordset& r, int32_t i) { return r.FieldText(i).size(); });
}

// Every field's stored bytes, numbers and dates decoded, without variants.
void BM_RecordsetScanStored(benchmark::State& state) {
  TkuvRecordset& recordset = Built();
  for (auto _ : state) {
    double sum = 0;
    for (recordset.First(); !recordset.Eof(); recordset.Next()) {
      for (int32_t i = 0; i < 3; ++i) {
        int32_t value;
        std::memcpy(&value, recordset.FieldData(i).data(), sizeof value);
        sum += value;
      }
      for (int32_t i = 3; i < 6; ++i) {
        double value;
        std::memcpy(&value, recordset.FieldData(i).data(), sizeof value);
        sum += value;
      }
      for (int32_t i = 6; i < 8; ++i) sum += static_cast<double>(recordset.FieldData(i).size());
      for (int32_t i = 8; i < 10; ++i) {
        int32_t day;
        std::memcpy(&day, recordset.FieldData(i).data(), sizeof day);
        sum += day;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

// Reads that do not go forward through the data: the records backwards
// (argument 0), and in a scattered order, every 7919th wrapping around (1).
void BM_RecordsetScanOtherOrder(benchmark::State& state) {
  TkuvRecordset& recordset = Built();
  bool scattered = state.range(0) == 1;
  for (auto _ : state) {
    size_t bytes = 0;
    for (int64_t i = 0; i < kRecords; ++i) {
      recordset.GoTo(static_cast<int32_t>(scattered ? i * 7919 % kRecords : kRecords - 1 - i));
      bytes += recordset.FieldData(0).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

// Saving into a new memory stream (its memory is touched for the first time),
// into a memory stream used before, and into a temporary file.
enum TSaveTarget { kNewMemory = 0, kReusedMemory = 1, kTempFile = 2 };

void BM_RecordsetSave(benchmark::State& state) {
  TkuvRecordset& recordset = Built();
  auto target = static_cast<TSaveTarget>(state.range(0));
  TMemoryStream reused;
  if (target == kReusedMemory) recordset.SaveToStream(reused, TkuvRecordset::kFlagDefinitions);
  int64_t bytes = 0;
  for (auto _ : state) {
    std::unique_ptr<TStream> fresh;
    if (target == kNewMemory) fresh = std::make_unique<TMemoryStream>();
    if (target == kTempFile) fresh = std::make_unique<TTempStream>(TTempStream::kModeReadWrite);
    TStream& stream = target == kReusedMemory ? static_cast<TStream&>(reused) : *fresh;
    stream.SetPosition(0);
    recordset.SaveToStream(stream, TkuvRecordset::kFlagDefinitions);
    bytes += stream.Position();
  }
  state.SetBytesProcessed(bytes);
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

void BM_RecordsetLoad(benchmark::State& state) {
  const std::string& saved = SavedBytes();
  TMemoryStream stream(saved);
  for (auto _ : state) {
    TkuvRecordset recordset;
    stream.SetPosition(0);
    recordset.LoadFromStream(stream, true);
    benchmark::DoNotOptimize(recordset.RecordCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(saved.size()));
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

// ---- a call's small recordset ---------------------------------------------------

// What each side of a server call does with its parameters or its answer
// row: a recordset of one record of three fields built, saved with its
// definitions, loaded into a new recordset, its values read, both freed.
void BM_SmallRecordsetRoundTrip(benchmark::State& state) {
  const std::string saved = [] {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->AddSymbol("ID").SetDataType('N');
    defs->AddSymbol("NAME").SetDataType('A');
    defs->AddSymbol("WHEN").SetDataType('T');
    TkuvRecordset prototype;
    prototype.SetFieldDefs(std::move(defs));
    return prototype.SaveToString();
  }();
  const std::vector<Variant> values{Variant(7), Variant("sete"), Variant(46000.5)};
  for (auto _ : state) {
    auto built = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
    built->SetAsString(saved);
    built->AppendValues(values);
    TMemoryStream stream;
    built->SaveToStream(stream, TkuvRecordset::kFlagDefinitions);
    stream.SetPosition(0);
    TkuvRecordset loaded;
    loaded.LoadFromStream(stream, true);
    loaded.First();
    for (int32_t f = 0; f < loaded.FieldCount(); ++f) benchmark::DoNotOptimize(loaded.GetValueByIndex(f));
  }
  state.counters["recordsets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- SQLite ------------------------------------------------------------------------

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

struct TSqlite {
  sqlite3* Db = nullptr;
  TSqlite() {
    Check(sqlite3_open(":memory:", &Db), Db);
    Check(sqlite3_exec(Db,
                       "CREATE TABLE t(i1 INTEGER, i2 INTEGER, i3 INTEGER, f1 REAL, f2 REAL, f3 REAL, "
                       "s1 TEXT, s2 TEXT, d1 REAL, d2 REAL)",
                       nullptr, nullptr, nullptr),
          Db);
  }
  ~TSqlite() { sqlite3_close(Db); }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;
};

void Insert(TSqlite& sqlite) {
  const TSource& source = Source();
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_exec(sqlite.Db, "BEGIN", nullptr, nullptr, nullptr), sqlite.Db);
  Check(sqlite3_prepare_v2(sqlite.Db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), sqlite.Db);
  for (int32_t i = 0; i < kRecords; ++i) {
    for (int k = 0; k < 3; ++k) sqlite3_bind_int(insert, 1 + k, source.Integers[i][k]);
    for (int k = 0; k < 3; ++k) sqlite3_bind_double(insert, 4 + k, source.Floats[i][k]);
    for (int k = 0; k < 2; ++k) sqlite3_bind_text(insert, 7 + k, source.Text(i, k).data(), 20, SQLITE_STATIC);
    for (int k = 0; k < 2; ++k) sqlite3_bind_double(insert, 9 + k, source.Dates[i][k]);
    Check(sqlite3_step(insert), sqlite.Db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(sqlite.Db, "COMMIT", nullptr, nullptr, nullptr), sqlite.Db);
}

void BM_SqliteInsert(benchmark::State& state) {
  Source();
  for (auto _ : state) {
    TSqlite sqlite;
    Insert(sqlite);
  }
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

// The same inserts with SQLite's heap warm: one untimed run first, and freed
// memory kept in the process, so that SQLite pays no first-touch page faults
// (the recordset's data and index live in temporary files).
void BM_SqliteInsertWarmHeap(benchmark::State& state) {
  Source();
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  {
    TSqlite warm;
    Insert(warm);
  }
  for (auto _ : state) {
    TSqlite sqlite;
    Insert(sqlite);
  }
  mallopt(M_TRIM_THRESHOLD, 128 << 10);
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

void BM_SqliteScan(benchmark::State& state) {
  TSqlite sqlite;
  Insert(sqlite);
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(sqlite.Db, "SELECT * FROM t", -1, &select, nullptr), sqlite.Db);
  for (auto _ : state) {
    double sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int i = 0; i < 6; ++i) sum += sqlite3_column_double(select, i);
      for (int i = 6; i < 8; ++i) sum += sqlite3_column_bytes(select, i) + (sqlite3_column_text(select, i) != nullptr);
      for (int i = 8; i < 10; ++i) sum += sqlite3_column_double(select, i);
    }
    sqlite3_reset(select);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  ReportCommon(state, state.iterations() * int64_t{kRecords});
}

BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetAppend)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInsertWarmHeap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsetScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsetScanTextViews)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsetScanStored)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsetScanOtherOrder)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_RecordsetSave)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(kNewMemory)->Arg(kReusedMemory)->Arg(kTempFile);
BENCHMARK(BM_RecordsetLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmallRecordsetRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
