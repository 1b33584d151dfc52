// A 100,000-row select end to end: kuvhost calling a pass-through business
// transaction, or the system library's "DIRECT.PassThrough" with the select
// as its script, into a recordset (written as a recordset stream file), beside
// Firebird's own isql-fb running the same select on the same database. Both
// are whole processes started the same way, one after the other (an embedded
// database is one process's at a time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/os/files.h"

namespace {

constexpr int kSales = 100000;
const char* kSelect = "select VENDA, DATA, CLIENTE, PRODUTO, QUANTIDADE, VALOR, SITUACAO from VENDA";

struct Fixture {
  std::string folder;
  Fixture() {
    char tmpl[] = "/tmp/kuv-selectbench-XXXXXX";
    folder = mkdtemp(tmpl);
    kuv::WriteFileAtomic(folder + "/kuvserver.ini",
                         "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(kSales) + "\r\n");
    kuv::WriteFileAtomic(folder + "/quillomar.kuv", kuv::ReadFileBytes(SAMPLE_LIBRARY_PATH));
    kuv::WriteFileAtomic(folder + "/select.sql", std::string(kSelect) + ";\n");
    Run(HostCommand("script QUILLOMAR \"select count(*) from VENDA\""));  // creates the database
  }
  std::string Env() const {
    return "KUV_PROGRAM_PATH=" + folder + "/kuvhost FIREBIRD_LOCK=" + folder + "/firebird/lock FIREBIRD_TMP=" +
           folder + "/firebird/tmp ";
  }
  std::string HostCommand(const std::string& args) const {
    return Env() + KUVHOST_PATH + " " + args + " > /dev/null";
  }
  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void Report(benchmark::State& state) {
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kSales) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_KuvhostCallIntoRecordset(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::string command = f.HostCommand("call quillomar.vendas.Todas --out " + f.folder + "/vendas.rs");
  for (auto _ : state) Fixture::Run(command);
  Report(state);
}
BENCHMARK(BM_KuvhostCallIntoRecordset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_KuvsystemPassThroughIntoRecordset(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::string command = f.HostCommand(std::string("--lib ") + KUVSYSTEM_PATH +
                                      " --group ADMIN call kuvsystem.direct.passthrough DATASOURCE=QUILLOMAR "
                                      "SCRIPT=\"" + kSelect + "\" --out " + f.folder + "/passthrough.rs");
  for (auto _ : state) Fixture::Run(command);
  Report(state);
}
BENCHMARK(BM_KuvsystemPassThroughIntoRecordset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_IsqlFbSelect(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::string command = f.Env() + "isql-fb -user SYSDBA -q -i " + f.folder + "/select.sql " + f.folder +
                        "/data/quillomar.fdb > /dev/null";
  for (auto _ : state) Fixture::Run(command);
  Report(state);
}
BENCHMARK(BM_IsqlFbSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
