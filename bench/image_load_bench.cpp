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
#include "server/common/objects/main_thread.h"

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

// Sets the control's file name and runs the main thread's calls until it has its picture.
void LoadInto(TdmImage& image, const std::string& fileName, benchmark::State& state) {
  image.SetFileName(fileName);
  while (image.Loading()) CheckSynchronize(1);
  if (!image.Picture()) state.SkipWithError(("no picture: " + image.ErrorText()).c_str());
}

void ForgetCache() {
  TRegistry registry;
  registry.DeleteKey(kImageCacheKey);
  std::filesystem::remove_all(ImageCacheFolder());
}

void BM_LoadCold(benchmark::State& state) {
  TLoadWorld& world = World();
  for (auto _ : state) {
    state.PauseTiming();
    ForgetCache();
    state.ResumeTiming();
    TdmImage image;
    LoadInto(image, world.Location + ":foto.jpg", state);
  }
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_LoadCached(benchmark::State& state) {
  TLoadWorld& world = World();
  {
    TdmImage first;
    LoadInto(first, world.Location + ":foto.jpg", state);
  }
  for (auto _ : state) {
    TdmImage image;
    LoadInto(image, world.Location + ":foto.jpg", state);
  }
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_LoadLive(benchmark::State& state) {
  TLoadWorld& world = World();
  // A local picture (never cached) kept alive by a first control.
  const std::string file = world.Client / "foto.jpg";
  WriteFileAtomic(file, ReadFileBytes(world.Server / "files/foto.jpg"));
  TdmImage first;
  LoadInto(first, file, state);
  for (auto _ : state) {
    TdmImage image;
    LoadInto(image, file, state);
  }
  state.SetBytesProcessed(state.iterations() * world.PictureSize);
}
BENCHMARK(BM_LoadLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

}  // namespace

BENCHMARK_MAIN();
