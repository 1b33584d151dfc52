// The page model under a long report: 20,000 pages of 60 texts and 10
// lines drawn through the page canvas, with the page store on and off,
// then the page section written. Counters: objects drawn per second and the
// peak resident memory at page 2,000 and at page 20,000 (the store keeps
// the growth small). Beside it, the page section written (bytes per
// second) and one page drawn to a PNG at 96 pixels per inch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_page_raster.h"

namespace {

constexpr int kPages = 20000;
constexpr int kEarlyPage = 2000;
constexpr int kTexts = 60;
constexpr int kLines = 10;

// A field of /proc/self/status in kB.
int64_t StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + line.find(':') + 1);
  return 0;
}

// Counts what is written and keeps nothing, so that the section written
// takes no memory of its own.
class TCountingStream : public kuv::TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    size_ += count;
    return count;
  }
  int64_t Seek(int64_t, kuv::SeekOrigin) override { return size_; }
  void SetSize(int64_t) override {}
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_ = 0;
};

void FillPage(kuv::TGmPageList& list, int page) {
  kuv::TGmCanvas& canvas = list.Canvas();
  list.NewPage();
  for (int i = 0; i < kTexts; ++i)
    canvas.TextOut("Cliente " + std::to_string(page * kTexts + i) + " pedido 4711", kuv::gmMillimeters, 10 + (i % 3) * 60,
                   20 + (i / 3) * 12);
  for (int i = 0; i < kLines; ++i) canvas.Line(kuv::gmMillimeters, 10, 20 + i * 25, 190, 20 + i * 25);
}

void BM_LongReport(benchmark::State& state) {
  const bool store = state.range(0) != 0;
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    int64_t start = StatusKb("VmHWM");
    kuv::TGmPageList list;
    list.SetPageStoreMode(store);
    list.Canvas().CoordsRelativeTo = kuv::gmFromUserMargins;
    int64_t early = 0;
    for (int page = 1; page <= kPages; ++page) {
      FillPage(list, page);
      if (page == kEarlyPage) early = StatusKb("VmHWM");
    }
    int64_t late = StatusKb("VmHWM");
    TCountingStream written;
    list.SaveToStream(written);
    state.counters["peak_mb_at_2000"] = double(early - start) / 1024;
    state.counters["peak_mb_at_20000"] = double(late - start) / 1024;
    state.counters["growth_mb"] = double(late - early) / 1024;
    state.counters["section_mb"] = double(written.GetSize()) / (1 << 20);
  }
  state.counters["objects_per_s"] =
      benchmark::Counter(double(state.iterations()) * kPages * (kTexts + kLines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongReport)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PageSectionWritten(benchmark::State& state) {
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);
  kuv::TGmPageList list;
  for (int page = 1; page <= 100; ++page) FillPage(list, page);
  int64_t bytes = 0;
  for (auto _ : state) {
    kuv::TMemoryStream out;
    list.SaveToStream(out);
    bytes += out.GetSize();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PageSectionWritten)->Unit(benchmark::kMillisecond);

void BM_PageToPng(benchmark::State& state) {
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);
  kuv::TGmPageList list;
  FillPage(list, 1);
  const std::string file = "/tmp/kuv-page-bench-" + std::to_string(getpid()) + ".png";
  for (auto _ : state) kuv::RasterizePage(list.Page(1), 96)->SavePng(file);
  std::remove(file.c_str());
}
BENCHMARK(BM_PageToPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
