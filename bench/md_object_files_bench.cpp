// Loading a generated universe through the folder storage: one universe
// file of 200 objects and 300 relations, and 200 object files of 10
// attributes in 2 levels, each object used once (read on first use). Cold:
// the process cache is emptied before each iteration, so every file is read
// and parsed again; warm: the parsed documents come from the cache. Both
// build the same universe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dimmod/md_attribute.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"

namespace {

using namespace kuv::MDModel;

constexpr int kObjects = 200;
constexpr int kRelations = 300;

std::string Num(int n) { return std::to_string(n); }

std::string UniverseText() {
  std::string text = "<?xml version=\"1.0\"?>\n<root>\n  <cube>\n    <objects>\n";
  for (int i = 0; i < kObjects; ++i) text += "      <object fullname=\"o" + Num(i) + "\"/>\n";
  text += "    </objects>\n    <relations>\n";
  for (int r = 0; r < kRelations; ++r) {
    const std::string a = Num(r % kObjects);
    const std::string b = Num((r * 7 + 1) % kObjects);
    text += "      <relation left=\"o" + a + "$o" + a + ".o" + a + ".ref" + Num(r % 3) + "\" right=\"o" + b + "$o" + b +
            ".o" + b + ".id\" forced=\"none\" cardinality=\"N-1\"/>\n";
  }
  return text + "    </relations>\n  </cube>\n</root>\n";
}

// Two tables joined, a main level of 6 attributes and a detail level of 4.
std::string ObjectText(int i) {
  const std::string n = Num(i);
  const char* root = i % 4 == 0 ? "fact" : "dimension";
  std::string text = std::string("<?xml version=\"1.0\"?>\n<root>\n  <") + root + " size=\"2147483647\" transforms=\"\">\n";
  text += "    <tables>\n      <table name=\"T" + n + "\"/>\n      <table name=\"D" + n + "\"/>\n    </tables>\n";
  text += "    <relations>\n      <relation cardinality=\"1-N\">\n        <condition connector=\"and\" left=\"T" + n +
          ".ID\" right=\"D" + n + ".PAI\"/>\n      </relation>\n    </relations>\n";
  text += "    <attributes>\n      <level name=\"o" + n + "\" path=\"1\" caption=\"Objeto " + n +
          "\" main=\"1\" tablename=\"T" + n + "\" keyattribute=\"id\" displayattribute=\"nome\">\n";
  text += "        <attribute name=\"id\" fieldname=\"ID\" datatype=\"Integer\" caption=\"Codigo\"/>\n";
  text += "        <attribute name=\"nome\" fieldname=\"NOME\" datatype=\"String\" datasize=\"60\" caption=\"Nome\"/>\n";
  for (int k = 0; k < 3; ++k)
    text += "        <attribute name=\"ref" + Num(k) + "\" fieldname=\"REF" + Num(k) + "\" datatype=\"Integer\"/>\n";
  text += "        <attribute name=\"valor\" fieldname=\"VALOR\" datatype=\"Float\" addictive=\"1\" caption=\"Valor\" "
          "displayformat=\"#,##0.00\"/>\n      </level>\n";
  text += "      <level name=\"detalhe\" path=\"2\" caption=\"Detalhe\" tablename=\"D" + n + "\" keyattribute=\"seq\">\n";
  text += "        <attribute name=\"seq\" fieldname=\"SEQ\" datatype=\"Integer\"/>\n";
  text += "        <attribute name=\"descricao\" fieldname=\"DESCRICAO\" datatype=\"String\" datasize=\"80\" "
          "caption=\"Descricao\"/>\n";
  text += "        <attribute name=\"data\" fieldname=\"DATA\" datatype=\"Date\" displayformat=\"DD/MM/YYYY\"/>\n";
  text += "        <attribute name=\"qtd\" fieldname=\"QTD\" datatype=\"Integer\" addictive=\"1\"/>\n      </level>\n";
  return text + "    </attributes>\n  </" + root + ">\n</root>\n";
}

class TFolder {
 public:
  TFolder() : path_(std::filesystem::temp_directory_path() / ("mdo_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / "gerado.mdu") << UniverseText();
    for (int i = 0; i < kObjects; ++i) std::ofstream(path_ / ("o" + Num(i) + ".mdo")) << ObjectText(i);
  }
  ~TFolder() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The universe and the first use of every object.
void Load(const std::shared_ptr<IMDOMetaStorage>& storage, benchmark::State& state) {
  TMDUniverse universe;
  universe.MetaStorage = storage;
  universe.LoadFromFile("gerado.mdu");
  int attributes = 0;
  for (int i = 0; i < universe.Objects->Count(); ++i) attributes += universe.Objects->GetItem(i).GetAttributes().Count();
  if (universe.Objects->Count() != kObjects || universe.Relations->Count() != kRelations ||
      attributes != kObjects * 10)
    state.SkipWithError("the universe was not read completely");
}

void BM_ObjectFilesCold(benchmark::State& state) {
  TFolder folder;
  auto storage = std::make_shared<TMDOFolderStorage>(folder.Path());
  for (auto _ : state) {
    state.PauseTiming();
    CacheClearForTests();
    state.ResumeTiming();
    Load(storage, state);
  }
  state.SetItemsProcessed(state.iterations() * (kObjects + 1));
}
BENCHMARK(BM_ObjectFilesCold)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ObjectFilesWarm(benchmark::State& state) {
  TFolder folder;
  auto storage = std::make_shared<TMDOFolderStorage>(folder.Path());
  Load(storage, state);
  for (auto _ : state) Load(storage, state);
  state.SetItemsProcessed(state.iterations() * (kObjects + 1));
}
BENCHMARK(BM_ObjectFilesWarm)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
