// IImageManager.Load of a 1 MB picture (a 1024 x 1024 JPEG) by location and
// name, in the three ways a load can end: cold (fetched from `kuvhost serve`
// through the system library's file methods, then stored in the disk
// cache), cached (the disk cache answers at once) and live (the loader
// thread finds the image still alive). Each runs several times; compare the
// min and median of the rows: a hit should be at least 5 x faster than cold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "client/ui/dm_image.h"
#include "client/ui/image_cache.h"
#include "client/ui/image_manager.h"
#include "host/serve_process_for_tests.h"
#include "platform/config/registry.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/object_runtime.h"

namespace {

using namespace kuv;

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A noisy 1024 x 1024 picture whose JPEG is about 1 MB.
std::string PictureBytes() {
  auto raster = NewPictureRaster(1024, 1024);
  uint32_t* p = raster->Pixels();
  std::mt19937 random(3);
  for (int64_t i = 0; i < 1024 * 1024; ++i) p[i] = 0xFF000000u | (random() & 0xFFFFFF);
  raster->PixelsChanged();
  TJpegImage jpeg;
  jpeg.SetPixels(std::move(raster));
  TMemoryStream out;
  jpeg.SaveToStream(out);
  return out.ToString();
}

// The server with the picture, the settings registry and cache of the bench's own.
struct TLoadWorld {
  ScratchFolder Server, Client;
  std::unique_ptr<TServeProcess> Serve;
  std::string Location;
  int64_t PictureSize = 0;
  TLoadWorld() {
    SetMainThread();
    setenv("KUV_REGISTRY_FILE", (Client / "registry").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Client / "cache").c_str(), 1);
    ForceDirectories(Server / "files");
    const std::string bytes = PictureBytes();
    PictureSize = static_cast<int64_t>(bytes.size());
    WriteFileAtomic(Server / "files/foto.jpg", bytes);
    WriteFileAtomic(Server / "kuvserver.ini", "[SERVER]\r\nPORT=0\r\n");
    Serve = std::make_unique<TServeProcess>(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH, Server.Path());
    Location = Serve->Address() + "@QUILLOMAR";
    RegisterImageManager();
  }
  ~TLoadWorld() { Serve->Stop(); }
};

TLoadWorld& World() {
  static TLoadWorld* world = new TLoadWorld;
  return *world;
}

// The image control's notifier (its download into the private temporary
// folder), telling the bench instead of a control.
class TBenchNotifier : public TNotifier {
 public:
  TBenchNotifier() : TNotifier(nullptr) {}
  void Loaded(IInterface* object) override {
    Image = Supports<IImage>(object);
    Done = true;
  }
  void Failed(IString* message, int32_t) override { Error = IStringToStr(message); }
  IntfPtr<IImage> Image;
  std::string Error;
  bool Done = false;
};

// Loads (location, name) and runs the main thread's calls until it is done.
IntfPtr<IImage> Load(IImageManager& manager, const std::string& location, const std::string& name,
                     benchmark::State& state) {
  IntfPtr<TBenchNotifier> notifier(new TBenchNotifier);
  manager.Load(location.c_str(), name.c_str(), notifier.get());
  while (!notifier->Done) CheckSynchronize(1);
  if (!notifier->Image) state.SkipWithError(("no picture: " + notifier->Error).c_str());
  return notifier->Image;
}

IntfPtr<IImageManager> NewManager() {
  return CreateCOMObjectAs<IImageManager>(kImageManagerModule, kImageManagerClassId);
}

void ForgetCache() {
  TRegistry registry;
  registry.DeleteKey(kImageCacheKey);
  std::filesystem::remove_all(ImageCacheFolder());
}

void BM_LoadCold(benchmark::State& state) {
  TLoadWorld& world = World();
  IntfPtr<IImageManager> manager = NewManager();
  for (auto _ : state) {
    state.PauseTiming();
    ForgetCache();
    state.ResumeTiming();
    Load(*manager, world.Location, "foto.jpg", state);
  }
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_LoadCached(benchmark::State& state) {
  TLoadWorld& world = World();
  IntfPtr<IImageManager> manager = NewManager();
  Load(*manager, world.Location, "foto.jpg", state);
  for (auto _ : state) Load(*manager, world.Location, "foto.jpg", state);
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_LoadLive(benchmark::State& state) {
  TLoadWorld& world = World();
  // A local picture (never cached) kept alive by a first control.
  const std::string file = world.Client / "foto.jpg";
  WriteFileAtomic(file, ReadFileBytes(world.Server / "files/foto.jpg"));
  IntfPtr<IImageManager> manager = NewManager();
  IntfPtr<IImage> first = Load(*manager, "", file, state);
  for (auto _ : state) Load(*manager, "", file, state);
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

}  // namespace

BENCHMARK_MAIN();
