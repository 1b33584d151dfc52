// The report catalogue's Refresh of 1,000 entries from a host that serves
// the package protocol in process on 127.0.0.1, beside a bare KuvCall of
// the same listing: what the catalogue adds is reading the rows into
// entries and sorting them by name.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_fixture_once.h"
#include "bench/bench_program_folders.h"
#include "bench/serving_host_for_bench.h"
#include "platform/os/files.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "server/common/remote/kuv_call.h"

namespace {

using namespace kuv;

constexpr int kEntries = 1000;
constexpr const char* kListMethod = "quillomar.catalogo_relatorios.listar";

void WriteCatalogSchema(const std::string& folder) {
  const std::string library = SAMPLE_LIBRARY_PATH;
  bench::WriteCatalogProgramFiles(library.substr(0, library.rfind('/') + 1), folder);
}

// The catalogue's table made at the first attachment, then one entry per
// sale, their names in the reverse order of their keys.
struct TCatalogBenchHost : bench::TServingHost {
  TCatalogBenchHost() : TServingHost("catalogbench", kEntries, WriteCatalogSchema) {
    host->CallScript("QUILLOMAR",
                     "insert into CATALOGO_RELATORIOS (GUID, NOME, CATEGORIA, DESCRICAO, NIVEL, TIPO, "
                     "POSSUI_AGENDAMENTO, GRUPO_USUARIO) select '{' || lpad(VENDA, 36, '0') || '}', 'Relatorio ' || "
                     "lpad(" + std::to_string(kEntries) + " - VENDA, 5, '0'), 'Categoria ' || mod(VENDA, 10), "
                     "'Vendas do mes ' || VENDA, mod(VENDA, 3), 'mda.report', mod(VENDA, 2), 'ADMIN\\' from VENDA");
  }
};

bench::TFixtureOnce<TCatalogBenchHost> gHost;
TCatalogBenchHost& TheHost() { return gHost.Get(); }

void BM_BareKuvCallOfTheListing(benchmark::State& state) {
  const std::string address = TheHost().Address();
  const std::vector<std::string> names{"usuario", "grupo", "categoria", "somente_categorias", "tipo", "chave"};
  const std::vector<Variant> values{Variant("ana"), Variant("USUARIOS"), Variant(""), Variant(false), Variant(""),
                                    Variant("")};
  for (auto _ : state)
    if (KuvCall(kListMethod, names, values, address)->RecordCount() != kEntries) std::abort();
}
BENCHMARK(BM_BareKuvCallOfTheListing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CatalogRefresh(benchmark::State& state) {
  IntfPtr<Reports::TkuvMDOCatalog> catalog(new Reports::TkuvMDOCatalog);
  catalog->TargetServer = TheHost().Address();
  for (auto _ : state) {
    catalog->Refresh("", "", "", 0, true, false);
    if (catalog->Count() != kEntries) std::abort();
  }
}
BENCHMARK(BM_CatalogRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

KUV_BENCHMARK_MAIN_ENDING(gHost)
