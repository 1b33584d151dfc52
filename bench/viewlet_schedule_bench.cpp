// The viewlet refresh in a host of its own: 20 stored portal pages of ana
// with 5 table items each, every item due, beside the same 100 queries run
// with the test library's "mdq.run" one after the other (each compiled over
// the universe and run by the host, as the refresh's query route does): the
// refresh's overhead is the difference (target: at most 15 %, minimum and
// median).
//
// The refresh is one call: it selects the due rows, loads the universe,
// reads and loads each page, runs its items as ana (each item compiled in
// the page for its columns, then compiled and run by the server's query
// route, its answer written over its request-cache entry) and writes each
// page's outcomes to their rows with one update, all in the call's one
// transaction. "mdq.run" is 100 calls,
// each its own task and transaction, compiling and running one query.
// Under load the second side's commits wait on the disk more: compare the
// CPU times as well.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/bench_fixture_once.h"
#include "bench/bench_program_folders.h"
#include "host/host.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "tests/e2e/test_user_store.h"

namespace {

using namespace kuv;

constexpr int kPages = 20;
constexpr const char* kQueries[] = {
    "select carteira.uf, sum(venda.valor) as VALOR", "select produto.categoria, sum(venda.valor) as VALOR",
    "select carteira.cidade, count(venda.venda) as VENDAS", "select carteira.nome, sum(venda.valor) as VALOR",
    "select carteira.uf, produto.categoria, count(venda.venda) as VENDAS"};

// A page of one row of five cells, one table item per query.
std::string PageXml(int page) {
  std::string xml = "<portal><register guid=\"\" description=\"P" + std::to_string(page) +
                    "\" path=\"\"/><bodytable><tr height=\"250\">";
  for (int i = 0; i < 5; ++i)
    xml += "<td width=\"20\" datacols=\"1\"><dash.table name=\"I" + std::to_string(i) + "\" caption=\"I\"><query>" +
           kQueries[i] + "</query></dash.table></td>";
  return xml + "</tr></bodytable></portal>";
}

struct TViewletBenchHost {
  ScratchProgramFolder program{"kuvhost"};
  std::optional<THost> host;

  TViewletBenchHost() {
    const std::string programs = PROGRAMS_FOLDER;
    bench::WriteViewletProgramFolder(programs + "/", program.Path());
    test::BuildTestUserStore(programs);
    host.emplace(THostOptions{"admin", "ADMIN", {}});
    host->LoadLibrary(KUVSYSTEM_PATH);
    host->LoadLibrary(KUVREPORTS_PATH);
    host->LoadLibrary(TESTLIB_PATH);
    // Only the benchmark's own pages: not the sample database's.
    host->CallScript("QUILLOMAR", "delete from VIEWLETS_AGENDA");
    for (int page = 0; page < kPages; ++page) {
      const std::string context = "B" + std::to_string(page);
      host->CallScript("QUILLOMAR", "insert into KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) values (:NOME, :PAGINA, 1)",
                       {{"NOME", Variant("QUILLOMAR\\WINREG\\2\\USUARIOS\\ANA\\" + context + "\\")},
                        {"PAGINA", Variant(PageXml(page))}});
      for (int i = 0; i < 5; ++i)
        host->CallScript("QUILLOMAR", "insert into VIEWLETS_AGENDA (GUID, NAME_VIEWLET) values (:G, :N)",
                         {{"G", Variant("REF:USUARIOS|ana|" + context)}, {"N", Variant("I" + std::to_string(i))}});
    }
    Process();  // the first run opens the universe and the query route
  }
  void Due() { host->CallScript("QUILLOMAR", "update VIEWLETS_AGENDA set ULTIMO_PROCESSO = '1899-12-30'"); }
  void Process() {
    Due();
    host->Call("kuvreports.viewlets.processschedule", THostValues{});
  }
  // Every row refreshed without an error.
  bool AllRefreshed() {
    const IntfPtr<IkuvData> rows = host->CallScript("QUILLOMAR",
                                                    "select count(*) from VIEWLETS_AGENDA where ULTIMO_PROCESSO > "
                                                    "'2000-01-01' and (MSG_ERRO is null or char_length(MSG_ERRO) = 0)")
                                       ->ResultRows();
    rows->First();
    return rows->ValueByIndex(0).ToInt() == kPages * 5;
  }
};

bench::TFixtureOnce<TViewletBenchHost> gHost;
TViewletBenchHost& BenchHost() { return gHost.Get(); }

void BM_ViewletSchedule20x5(benchmark::State& state) {
  TViewletBenchHost& bench = BenchHost();
  for (auto _ : state) {
    state.PauseTiming();
    bench.Due();
    state.ResumeTiming();
    bench.host->Call("kuvreports.viewlets.processschedule", THostValues{});
  }
  if (!bench.AllRefreshed()) state.SkipWithError("not every item was refreshed");
}
BENCHMARK(BM_ViewletSchedule20x5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MdqRun100(benchmark::State& state) {
  TViewletBenchHost& bench = BenchHost();
  for (auto _ : state)
    for (int page = 0; page < kPages; ++page)
      for (const char* query : kQueries)
        benchmark::DoNotOptimize(bench.host->Call("kuvtestlib.mdq.run", THostValues{{"QUERY", Variant(query)}}));
}
BENCHMARK(BM_MdqRun100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KUV_BENCHMARK_MAIN_ENDING(gHost)
