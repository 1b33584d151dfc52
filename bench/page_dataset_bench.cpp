// The largest sample page, "amostra_tabelas" (a list table of clients with a
// break by state and its totals, a cross table of days by category, a chart
// derived from the list), over SAMPLE_SALES=100000 (5,000 clients), opened by
// a client of a host that serves the package protocol in process on
// 127.0.0.1, beside the page's hand-written SQL run by the same host's script
// interpreter (the pass-through, called as an administrator): the page's
// queries sent as queries ("kuvsystem.mdquery.execute", the default) and as
// client scripts. Its totals, merges and cross grouping are then timed
// apart: the page opened over the rows its queries answered (kept from one
// run and handed back in process) beside SQLite grouping the same rows in an
// in-memory database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/controls/form.h"
#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "reports/items/report_items_start.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/model_start.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_result_defs.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/universe_host_for_tests.h"

namespace {

using namespace kuv;
using Reports::TMDPageDataSet;
using Reports::TMDPageSubDataSet;

constexpr int32_t kSales = 100000;
const std::string kSold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
const std::string kSoldProducts =
    " from VENDA v join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO <> 'Cancelada'";
// Every dataset and total the page shows, one select each.
const std::vector<std::string> kHandSql = {
    "select c.UF, c.NOME, count(v.VENDA), sum(v.VALOR)" + kSold + " group by c.UF, c.CLIENTE, c.NOME",
    "select c.UF, count(v.VENDA), sum(v.VALOR)" + kSold + " group by c.UF",
    "select count(v.VENDA), sum(v.VALOR)" + kSold,
    "select v.DATA, extract(year from v.DATA), p.CATEGORIA, sum(v.VALOR)" + kSoldProducts +
        " group by v.DATA, p.CATEGORIA",
};

const test::TTestUser& Ana() { return test::kTestUsers[0]; }
const test::TTestUser& Admin() { return test::kTestUsers[2]; }

struct TPageBenchHost {
  test::TUniverseHost host;
  TPageBenchHost() {
    // What the tests' environment does: the program's files live in its scratch folder.
    setenv("KUV_PROGRAM_PATH", (TestProgramFolder() / "kuvhost").c_str(), 1);
    Reports::StartDocumentModel();
    Reports::StartReportItems();
    host.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH, kSales);
  }
};

std::optional<TPageBenchHost>& HostSlot() {
  static std::optional<TPageBenchHost> host;
  return host;
}
TPageBenchHost& TheHost() {
  if (!HostSlot()) HostSlot().emplace();
  return *HostSlot();
}

// The sample page planned over the server's universe, on a form of its own.
struct TPlannedPage {
  MDModel::TkuvMDUniverse universe;
  TForm form;
  Reports::TMDPagesLayout* document = form.Own(std::make_unique<Reports::TMDPagesLayout>());
  TMDPageDataSet dataSet;

  TPlannedPage() {
    document->SetParent(&form);
    universe.LoadFromFile("quillomar.mdu");
    document->SetUniverse(&universe);
    TMemoryStream definition(ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/reports/amostra_tabelas.xml"));
    document->LoadFromStream(definition);
    dataSet.SetPage(&document->MasterPage());
    dataSet.Prepare();
  }
  void Open() {
    dataSet.Open();
    if (dataSet.GetHasError()) throw std::runtime_error(dataSet.ErrorText);
  }
  TMDPageSubDataSet& Sub(const char* name) { return *dataSet.FindSubDataSet(name); }
  std::string Field(const char* name, const char* expression) {
    const MDModel::TMDQueryMember* member = MDModel::FindQueryMember(*Sub(name).MDQuery(), expression);
    return member ? member->ColumnName : std::string();
  }
};

void OpenThePage(benchmark::State& state, const test::TTestUser& user, bool clientScript) {
  TheHost();
  test::LogClientInAs(user);
  int32_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPlannedPage page;
    for (TMDPageSubDataSet* sub : page.dataSet.SubDataSets) sub->SetClientScript(clientScript);
    state.ResumeTiming();
    page.Open();
    rows = page.Sub("ROOTXSUBRS_0").GetResultRecordset()->RecordCount();
  }
  state.counters["clients"] = rows;
  test::LogClientInAs(Ana());
}

void BM_PageSendingQueries(benchmark::State& state) { OpenThePage(state, Ana(), false); }
BENCHMARK(BM_PageSendingQueries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PageSendingScripts(benchmark::State& state) { OpenThePage(state, Admin(), true); }
BENCHMARK(BM_PageSendingScripts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PageHandWrittenSql(benchmark::State& state) {
  TheHost();
  test::LogClientInAs(Admin());
  for (auto _ : state)
    for (const std::string& sql : kHandSql)
      KuvCall("kuvsystem.direct.passthrough", std::vector<std::string>{"DATASOURCE", "SCRIPT"},
              std::vector<Variant>{Variant("QUILLOMAR"), Variant(sql)});
  test::LogClientInAs(Ana());
}
BENCHMARK(BM_PageHandWrittenSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- totals and merges ---------------------------------------------------------

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The rows each query of the page answered, kept from one open, and the same
// rows in SQLite: the list as L(UF, NOME, VENDAS, VALOR), the cross table's
// as X(DIA, ANO, CATEGORIA, VALOR).
struct TAnsweredRows {
  std::map<std::string, std::string> saved;
  sqlite3* db = nullptr;

  TAnsweredRows() {
    TheHost();
    TPlannedPage page;
    page.dataSet.Runner = [this](TMDPageSubDataSet& sub) {
      sub.SetDynamic(true);
      sub.Execute();
      saved[sub.Name] = sub.GetResultRecordset()->SaveToString();
    };
    page.Open();
    Check(sqlite3_open(":memory:", &db), db);
    Check(sqlite3_exec(db, "CREATE TABLE L (UF TEXT, NOME TEXT, VENDAS INTEGER, VALOR REAL);"
                           "CREATE TABLE X (DIA REAL, ANO INTEGER, CATEGORIA TEXT, VALOR REAL)",
                       nullptr, nullptr, nullptr),
          db);
    Copy(page, "ROOTXSUBRS_0", {"cliente.uf", "cliente.nome", "vendas", "faturamento"}, "L");
    Copy(page, "ROOTXSUBRS_1", {"data.data", "data.ano", "produto.categoria", "faturamento"}, "X");
  }
  ~TAnsweredRows() { sqlite3_close(db); }

  void Copy(TPlannedPage& page, const char* name, const std::vector<const char*>& expressions, const std::string& table) {
    TkuvRecordset rows;
    TMemoryStream bytes(saved.at(name));
    rows.LoadFromStream(bytes, true);
    std::vector<int32_t> fields;
    for (const char* expression : expressions) fields.push_back(rows.FieldIndex(page.Field(name, expression)));
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, ("INSERT INTO " + table + " VALUES (?, ?, ?, ?)").c_str(), -1, &insert, nullptr), db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      for (size_t i = 0; i < fields.size(); ++i) {
        const Variant value = fields[i] < 0 ? Variant() : rows.GetValueByIndex(fields[i]);
        if (value.IsText()) sqlite3_bind_text(insert, int(i) + 1, value.ToString().c_str(), -1, SQLITE_TRANSIENT);
        else sqlite3_bind_double(insert, int(i) + 1, value.IsNull() ? 0.0 : value.ToDouble());
      }
      Check(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
};

TAnsweredRows& TheRows() {
  static TAnsweredRows rows;
  return rows;
}

// Each query answered with the rows it gave: what is timed is the page's own
// work on them (loading, sorting, totals, the cross grouping, the chart's
// derivation and the merge into the root).
void BM_PageTotalsAndMerges(benchmark::State& state) {
  TAnsweredRows& answered = TheRows();
  for (auto _ : state) {
    state.PauseTiming();
    TPlannedPage page;
    page.dataSet.Runner = [&](TMDPageSubDataSet& sub) {
      TMemoryStream bytes(answered.saved.at(sub.Name));
      sub.GetResultRecordset()->LoadFromStream(bytes, true);
    };
    state.ResumeTiming();
    page.Open();
  }
}
BENCHMARK(BM_PageTotalsAndMerges)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The same work in SQL over the same rows: the list sorted, its totals by
// state and in all, the chart's sums by state, and the cross table's sums by
// day and category in order; every row read.
void BM_SqliteGroupingTheSameRows(benchmark::State& state) {
  sqlite3* db = TheRows().db;
  std::vector<sqlite3_stmt*> statements;
  for (const char* sql : {"SELECT * FROM L ORDER BY UF, NOME", "SELECT UF, sum(VENDAS), sum(VALOR) FROM L GROUP BY UF",
                          "SELECT sum(VENDAS), sum(VALOR) FROM L", "SELECT UF, sum(VALOR) FROM L GROUP BY UF",
                          "SELECT DIA, ANO, CATEGORIA, sum(VALOR) FROM X GROUP BY DIA, ANO, CATEGORIA ORDER BY DIA, "
                          "CATEGORIA"}) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    statements.push_back(statement);
  }
  int64_t rows = 0;
  for (auto _ : state)
    for (sqlite3_stmt* statement : statements) {
      while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
      sqlite3_reset(statement);
    }
  for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
  benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_SqliteGroupingTheSameRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (HostSlot()) HostSlot()->host.Stop();
  benchmark::Shutdown();
  return 0;
}
