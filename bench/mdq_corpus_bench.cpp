// The end-to-end query corpus through kuvhost ("mdq.run": compile over the
// sample universe, then run the script) beside the hand-written SQL of the
// same questions ("kuvhost script"), in the same run: both are whole kuvhost
// processes on the same database, so their ratio is the cost of compiling
// and running the compiled scripts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_program_folders.h"

namespace {

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

struct CorpusFixture {
  std::string folder;
  CorpusFixture() {
    char tmpl[] = "/tmp/kuv-mdqbench-XXXXXX";
    folder = mkdtemp(tmpl);
    kuv::bench::WriteCorpusProgramFolder(Programs(), folder);
    Run(Host("script QUILLOMAR \"select count(*) from VENDA\""));  // creates the database
  }
  std::string Host(const std::string& args) const { return kuv::bench::HostCommand(KUVHOST_PATH, folder, args); }
  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
  }
};

CorpusFixture& TheCorpusFixture() {
  static CorpusFixture f;
  return f;
}

// The cases every side runs: those the compiler passes.
std::vector<kuv::TCorpusCase> RunnableCases() {
  std::vector<kuv::TCorpusCase> cases;
  for (const kuv::TCorpusCase& c : kuv::CorpusCases())
    if (!c.Skip) cases.push_back(c);
  return cases;
}

void BM_CorpusThroughMdqRun(benchmark::State& state) {
  CorpusFixture& f = TheCorpusFixture();
  std::vector<std::string> commands;
  for (const kuv::TCorpusCase& c : RunnableCases())
    commands.push_back(f.Host(kuv::bench::MdqRunArgs(KUVSYSTEM_PATH, TESTLIB_PATH, c)));
  for (auto _ : state)
    for (const std::string& command : commands) CorpusFixture::Run(command);
  state.counters["queries"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_CorpusThroughMdqRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CorpusHandWrittenSql(benchmark::State& state) {
  CorpusFixture& f = TheCorpusFixture();
  std::vector<std::string> commands;
  for (const kuv::TCorpusCase& c : RunnableCases()) commands.push_back(f.Host("script QUILLOMAR " + kuv::ShellQuoted(c.Sql)));
  for (auto _ : state)
    for (const std::string& command : commands) CorpusFixture::Run(command);
  state.counters["queries"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_CorpusHandWrittenSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
