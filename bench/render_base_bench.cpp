// The renderer's infrastructure under a long report:
// - BM_DocTableRows: 100,000 rows of six text cells measured and drawn
//   through the document table into a page list with the page store on,
//   60 rows a page; counter rows per second.
// - BM_DrillMap: 100,000 drill entries added; counter resident bytes per
//   entry.
// - BM_ContainerWrite and its peer BM_Zlib1SameBytes: the container of
//   1,000 such pages written, beside zlib level 1 compressing the very
//   bytes the container holds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_memory.h"
#include "reports/rendering/md_preview_ex.h"
#include "reports/rendering/md_page_container.h"
#include "server/common/streams/zlib_streams.h"

namespace {

using namespace kuv;
using namespace kuv::Reports;

const bool kFontsPinned = setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0) == 0;

constexpr int kRowsPerPage = 60;
constexpr int kCells = 6;

// Counts what is written and keeps nothing.
class TCountingStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    size_ += count;
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return size_; }
  void SetSize(int64_t) override {}
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_ = 0;
};

void DrawRows(TMDPreviewEx& preview, int rows) {
  preview.SetPageStoreMode(true);
  preview.DrillMap().BeginWrite();
  TMDDocTable* table = nullptr;
  for (int row = 0; row < rows; ++row) {
    if (row % kRowsPerPage == 0) {
      preview.EndTable();
      preview.NewPage();
      table = &preview.BeginTable(48, 48, nullptr, kCells);
      table->DefaultWidth = 110;
    }
    table->StartRow(0);
    for (int c = 0; c < kCells; ++c) table->SetCellText(c, "Cliente " + std::to_string(row * kCells + c));
    table->RowHeight();
  }
  preview.EndTable();
}

void BM_DocTableRows(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    TMDPreviewEx preview;
    DrawRows(preview, rows);
    benchmark::DoNotOptimize(preview.PageCount());
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages_per_s"] =
      benchmark::Counter(double(rows) / kRowsPerPage, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DocTableRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrillMap(benchmark::State& state) {
  const int entries = int(state.range(0));
  for (auto _ : state) {
    double before = bench::ResidentMB();
    TMDDrillMap map;
    map.BeginWrite();
    for (int i = 0; i < entries; ++i) map.AddEntry(i % 3 ? "ROOT" : "ROOTXSUBRS_1", {i, i / 7}, i % 6);
    state.counters["bytes_per_entry"] = (bench::ResidentMB() - before) * 1024 * 1024 / entries;
    benchmark::DoNotOptimize(map.Count());
  }
}
BENCHMARK(BM_DrillMap)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One preview of 1,000 pages, made once for both container benchmarks.
TMDPreviewEx& LongReport() {
  static TMDPreviewEx* preview = [] {
    auto* made = new TMDPreviewEx;
    DrawRows(*made, 1000 * kRowsPerPage);
    return made;
  }();
  return *preview;
}

void BM_ContainerWrite(benchmark::State& state) {
  TMDPreviewEx& preview = LongReport();
  int64_t written = 0;
  for (auto _ : state) {
    TCountingStream out;
    preview.SaveToStream(out);
    written = out.GetSize();
  }
  state.counters["compressed_mb"] = double(written) / (1 << 20);
}
BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond);

void BM_Zlib1SameBytes(benchmark::State& state) {
  TMDPreviewEx& preview = LongReport();
  TMemoryStream container;
  preview.SaveToStream(container);
  container.SetPosition(0);
  TZDecompressionStream inflate(container);
  TMemoryStream raw;
  char chunk[1 << 16];
  while (int64_t got = inflate.Read(chunk, sizeof chunk)) raw.WriteBuffer(chunk, got);
  for (auto _ : state) {
    TCountingStream out;
    TZCompressionStream zlib(out, 1);
    zlib.WriteBuffer(raw.Memory(), raw.GetSize());
    zlib.Finish();
  }
  state.counters["raw_mb"] = double(raw.GetSize()) / (1 << 20);
}
BENCHMARK(BM_Zlib1SameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
