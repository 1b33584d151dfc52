// The end-to-end query corpus through kuvhost ("mdq.run": compile over the
// sample universe, then run the script) beside the hand-written SQL of the
// same questions ("kuvhost script"), in the same run: both are whole kuvhost
// processes on the same database, so their ratio is the cost of compiling
// and running the compiled scripts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "tests/e2e/mdq_corpus.h"

namespace {

struct CorpusFixture {
  std::string folder;
  CorpusFixture() {
    char tmpl[] = "/tmp/kuv-mdqbench-XXXXXX";
    folder = mkdtemp(tmpl);
    kuv::WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    for (const char* library : {"quillomar.kuv", "kuvsystem.kuv"})
      kuv::WriteFileAtomic(folder + "/" + library, kuv::ReadFileBytes(programs + library));
    kuv::ForceDirectories(folder + "/mdmeta");
    for (const std::string& file : kuv::ListFiles(MDMETA_FOLDER, "*.*"))
      kuv::WriteFileAtomic(folder + "/mdmeta/" + file, kuv::ReadFileBytes(std::string(MDMETA_FOLDER) + "/" + file));
    Run(Host("script QUILLOMAR \"select count(*) from VENDA\""));  // creates the database
  }
  std::string Host(const std::string& args) const {
    return "KUV_PROGRAM_PATH=" + folder + "/broker " + KUVHOST_PATH + " " + args + " > /dev/null 2>&1";
  }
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
    commands.push_back(f.Host(std::string("--lib ") + KUVSYSTEM_PATH + " --lib " + TESTLIB_PATH +
                              " call mdq.run QUERY=" + kuv::ShellQuoted(c.Query) + " " + c.Prompts));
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
