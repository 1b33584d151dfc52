// The module pack build against zip -1 and zip -9 of the same files, and the
// update-set metadata pass against cksum, in the same run. The module folder
// holds KUV_MODULE_BENCH_MB megabytes (200 unless set) in files of 1 MB: half
// text of a small vocabulary, half random bytes, below one resource that
// keeps their folders. Every side reads the files and writes its output into
// the same temporary folder. Counters: bytes/s of the module's files; for the
// packers, ratio = output size / input size. Times are wall-clock: zip and
// cksum run as child processes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "server/system/module_zip.h"
#include "server/system/update_set_maker.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kFileSize = 1 << 20;

struct TModuleFolder {
  fs::path root, project, files;
  int64_t bytes = 0;
};

std::string FileBytes(std::mt19937& random, bool text) {
  static const char* const kWords[] = {"cliente", "pedido", "valor", "data", "emissao", "produto", "nota",
                                       "fiscal", "total", "parcela", "desconto", "estoque", "vendedor", "cidade"};
  std::string bytes;
  bytes.reserve(kFileSize + 16);
  if (text)
    while (bytes.size() < kFileSize)
      bytes += std::string(kWords[random() % std::size(kWords)]) + (random() % 9 ? " " : "\r\n");
  else
    while (bytes.size() < kFileSize) bytes.push_back(static_cast<char>(random()));
  bytes.resize(kFileSize);
  return bytes;
}

const TModuleFolder& Module() {
  static const TModuleFolder folder = [] {
    TModuleFolder made;
    std::string templ = (fs::temp_directory_path() / "module_pack_bench.XXXXXX").string();
    made.root = mkdtemp(templ.data());
    const fs::path dev = made.root / "lib!mod";
    made.files = dev / "files";
    const char* megabytes = std::getenv("KUV_MODULE_BENCH_MB");
    const int count = megabytes != nullptr ? std::atoi(megabytes) : 200;
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
      const fs::path file = made.files / ("f" + std::to_string(i % 10)) / ("part" + std::to_string(i) + ".bin");
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << FileBytes(random, i % 2 == 0);
      made.bytes += static_cast<int64_t>(kFileSize);
    }
    made.project = dev / "lib!mod.mproj";
    std::ofstream(made.project) << "<module><properties><version>1</version></properties><resources>"
                                   "<resource source=\"\\files\\*.bin\" target=\"kuv\\files\\\" "
                                   "flags=\"recursesubdirs createallsubdirs\"/></resources></module>";
    std::ofstream(made.files / "sysmodules.txt") << "kernel32.dll\n";
    return made;
  }();
  return folder;
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

class TQuietModuleZip : public kuv::TModuleZip {
 public:
  using TModuleZip::TModuleZip;

 protected:
  void Progress(const std::string&) override {}
};

// The one-folder run over the module's files with a fixed number of workers.
class TBenchMaker : public kuv::TMKUPD {
 public:
  TBenchMaker(std::string folder, unsigned workers) : folder_(std::move(folder)) { workers_ = workers; }

 protected:
  void GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg) override {
    programPath = folder_ + "/kuvupd";
    sourceArg.clear();
    targetArg.clear();
  }
  void Log(const std::string&) override {}
  void LogText(const std::string&) override {}

 private:
  std::string folder_;
};

void Finish(benchmark::State& state, const fs::path& output) {
  const TModuleFolder& module = Module();
  state.SetBytesProcessed(state.iterations() * module.bytes);
  if (!output.empty())
    state.counters["ratio"] = static_cast<double>(fs::file_size(output)) / static_cast<double>(module.bytes);
}

void BM_ModulePackBuild(benchmark::State& state) {
  const TModuleFolder& module = Module();
  for (auto _ : state) {
    TQuietModuleZip zip(module.project.string(), "");
    zip.Build();
  }
  Finish(state, fs::path(module.project).replace_extension(".minst"));
}

void BM_Zip(benchmark::State& state) {
  const TModuleFolder& module = Module();
  const fs::path out = module.root / "files.zip";
  for (auto _ : state) {
    fs::remove(out);
    Run("cd " + module.files.string() + " && zip -q -r -" + std::to_string(state.range(0)) + " " + out.string() +
        " . -i '*.bin'");
  }
  Finish(state, out);
  state.SetLabel("zip -" + std::to_string(state.range(0)));
}

// Each pass takes every checksum again: the recorded ages are removed first.
void BM_MetadataPass(benchmark::State& state) {
  const TModuleFolder& module = Module();
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::recursive_directory_iterator(module.files))
      if (entry.path().extension() == ".upd") fs::remove(entry.path());
    state.ResumeTiming();
    TBenchMaker(module.files.string(), static_cast<unsigned>(state.range(0))).Run();
  }
  Finish(state, {});
  state.SetLabel(std::to_string(state.range(0)) + " worker(s)");
}

void BM_Cksum(benchmark::State& state) {
  const TModuleFolder& module = Module();
  for (auto _ : state)
    Run("find " + module.files.string() + " -name '*.bin' -exec cksum {} + >/dev/null");
  Finish(state, {});
}

BENCHMARK(BM_ModulePackBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Zip)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_MetadataPass)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Cksum)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Module().root);
  return 0;
}
