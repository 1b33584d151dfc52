// The data-edit provider's fill of one data object: from its key cache
// beside a rebuild from the interface library (a new provider each time,
// without a cache file), and the reading of a 10,000-key cache file.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "plugins/stdplugin/cadastros_library_for_tests.h"
#include "plugins/stdplugin/data_edit_sp.h"
#include "plugins/stdplugin/key_cache_file.h"
#include "plugins/stdplugin/name_crc.h"
#include "server/common/interfaces/interface_options.h"

namespace kuv {
namespace {

const char* const kCommand = "#dataform&OBJECT=\"cadastros.clientes.Cadastro\";VIEW=\"vw\"";

// The program folder (and so the interface folder) with the library in it.
const ScratchFolder& Folder() {
  static const ScratchFolder* folder = [] {
    auto* f = new ScratchFolder;
    setenv("KUV_PROGRAM_PATH", (*f / "kuvaccess").c_str(), 1);
    SetFilterDeleted(false);  // a library is saved only as read in full
    WriteCadastros(*f / "cadastros.kuv");
    SetFilterDeleted(true);
    return f;
  }();
  return *folder;
}

IntfPtr<ISecurityProvider> NewProvider(const std::string& cacheFile) {
  TDataEditSP* made = NewCOMObject<TDataEditSP>();
  made->CacheFile = cacheFile;
  made->SetBusinessCall([](const std::string&, const std::vector<std::string>&, const std::vector<Variant>&) {
    return TSPRows{};
  });
  return IntfPtr<ISecurityProvider>(made);
}

int32_t Fill(ISecurityProvider& provider) {
  int32_t counter = 0;
  IntfPtr<IAccessList> list;
  provider.FillAccessList(nullptr, kCommand, counter, nullptr, "", list.Receive());
  return list->Count();
}

void DataEditFromCache(benchmark::State& state) {
  IntfPtr<ISecurityProvider> provider = NewProvider(Folder() / "cache.dat");
  Fill(*provider);  // builds the cache
  for (auto _ : state) benchmark::DoNotOptimize(Fill(*provider));
}
BENCHMARK(DataEditFromCache);

void DataEditRebuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DeleteFile(Folder() / "rebuild.dat");
    IntfPtr<ISecurityProvider> provider = NewProvider(Folder() / "rebuild.dat");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Fill(*provider));
    state.PauseTiming();
    provider.reset();  // writes its cache file: not part of the fill
    state.ResumeTiming();
  }
}
BENCHMARK(DataEditRebuild);

void LoadKeyCache10000(benchmark::State& state) {
  TKeyCache cache;
  for (int l = 0; l < 1000; ++l) {
    TKeyList& list = cache.Lists.emplace_back();
    list.Name = "cadastros.objeto" + std::to_string(l) + ".Cadastro";
    list.ObjectCaption = "Objeto " + std::to_string(l);
    for (int k = 0; k < 10; ++k)
      list.Keys.push_back({"Altera Objeto", NameCrcText(list.Name + std::to_string(k)), list.ObjectCaption,
                           "#dataform&Method=\"" + list.Name + "\";Key=data.CODIGO,Option=\"CloseOnSubmit\"", "deny", 4});
  }
  const std::string bytes = WriteKeyCache(cache);
  for (auto _ : state) benchmark::DoNotOptimize(ReadKeyCache(bytes).Lists.size());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(LoadKeyCache10000);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
