// The report catalogue's Refresh of 1,000 entries from a host that serves
// the package protocol in process on 127.0.0.1, beside a bare KuvCall of
// the same listing: what the catalogue adds is reading the rows into
// entries and sorting them by name.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "host/host.h"
#include "host/host_server.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/files.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "server/common/remote/kuv_call.h"

namespace {

using namespace kuv;

constexpr int kEntries = 1000;
constexpr const char* kListMethod = "quillomar.catalogo_relatorios.listar";

struct TCatalogBenchHost {
  std::string folder;
  std::optional<THost> host;
  std::optional<THostServer> server;

  TCatalogBenchHost() {
    char tmpl[] = "/tmp/kuv-catalogbench-XXXXXX";
    folder = mkdtemp(tmpl);
    setenv("KUV_PROGRAM_PATH", (folder + "/kuvhost").c_str(), 1);
    setenv("KUV_REGISTRY_FILE", (folder + "/registry").c_str(), 1);
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(kEntries) +
                                                   "\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=600000\r\n");
    WriteFileAtomic(folder + "/quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
    ForceDirectories(folder + "/schema");
    WriteFileAtomic(folder + "/schema/catalogo_relatorios.sql", ReadFileBytes(CATALOG_SCHEMA));
    host.emplace(THostOptions{});
    // One entry per sale, their names in the reverse order of their keys.
    host->CallScript("QUILLOMAR",
                     "insert into CATALOGO_RELATORIOS (GUID, NOME, CATEGORIA, DESCRICAO, NIVEL, TIPO, "
                     "POSSUI_AGENDAMENTO, GRUPO_USUARIO) select '{' || lpad(VENDA, 36, '0') || '}', "
                     "'Relatorio ' || lpad(" + std::to_string(kEntries) + " - VENDA, 5, '0'), 'Categoria ' || mod(VENDA, 10), "
                     "'Vendas do mes ' || VENDA, mod(VENDA, 3), 'mda.report', mod(VENDA, 2), 'ADMIN\\' from VENDA");
    server.emplace(*host, LoadHostServerSettings(), test::TestLogins());
    test::LogClientInAs(test::kTestUsers[0]);
  }
  std::string Address() const { return server->Address(); }
};

TCatalogBenchHost& TheHost() {
  static TCatalogBenchHost host;
  return host;
}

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

BENCHMARK_MAIN();
