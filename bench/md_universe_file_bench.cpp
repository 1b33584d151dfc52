// Reading a universe file of 200 objects and 300 relations through the
// folder storage: cold (a name the process has not parsed, so the storage
// is read and the document parsed) and warm (the parsed document comes from
// the object cache). Both build the same universe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"

namespace {

using namespace kuv::MDModel;

constexpr int kObjects = 200;
constexpr int kRelations = 300;

std::string UniverseText() {
  std::string text = "<?xml version=\"1.0\"?>\n<root>\n  <cube>\n    <objects>\n";
  for (int i = 0; i < kObjects; ++i)
    text += "      <object fullname=\"o" + std::to_string(i) + "$o" + std::to_string(i) + "\" designrectleft=\"" +
            std::to_string(i) + "\"/>\n";
  text += "    </objects>\n    <relations>\n";
  for (int r = 0; r < kRelations; ++r) {
    const std::string a = std::to_string(r % kObjects);
    const std::string b = std::to_string((r * 7 + 1) % kObjects);
    text += "      <relation left=\"o" + a + "$o" + a + ".f" + std::to_string(r) + "\" right=\"o" + b + "$o" + b +
            ".id\" forced=\"none\" cardinality=\"N-1\"/>\n";
  }
  return text + "    </relations>\n  </cube>\n</root>\n";
}

class TFolder {
 public:
  TFolder() : path_(std::filesystem::temp_directory_path() / ("mdu_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TFolder() { std::filesystem::remove_all(path_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(path_ / name) << text; }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void Load(const std::shared_ptr<IMDOMetaStorage>& storage, const std::string& name, benchmark::State& state) {
  TMDUniverse universe;
  universe.MetaStorage = storage;
  universe.LoadFromFile(name);
  if (universe.Objects->Count() != kObjects || universe.Relations->Count() != kRelations) state.SkipWithError("bad");
}

void BM_UniverseFileCold(benchmark::State& state) {
  TFolder folder;
  auto storage = std::make_shared<TMDOFolderStorage>(folder.Path());
  const std::string text = UniverseText();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = "cold" + std::to_string(n++) + ".mdu";
    folder.Write(name, text);
    state.ResumeTiming();
    Load(storage, name, state);
  }
  state.SetItemsProcessed(state.iterations() * (kObjects + kRelations));
}
BENCHMARK(BM_UniverseFileCold)->Unit(benchmark::kMicrosecond);

void BM_UniverseFileWarm(benchmark::State& state) {
  TFolder folder;
  auto storage = std::make_shared<TMDOFolderStorage>(folder.Path());
  folder.Write("warm.mdu", UniverseText());
  Load(storage, "warm.mdu", state);
  for (auto _ : state) Load(storage, "warm.mdu", state);
  state.SetItemsProcessed(state.iterations() * (kObjects + kRelations));
}
BENCHMARK(BM_UniverseFileWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
