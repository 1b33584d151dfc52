// Positioned HTML output: converting and writing 100 laid-out pages of 200
// texts and 50 lines each (a dense table report), reported per page.
#include <benchmark/benchmark.h>

#include "reports/rendering/html/html_preview.h"
#include "reports/rendering/pages/gm_preview.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kPages = 100;

// The pages: 40 rows of 5 cells (an accented word each) and 50 rules.
void LayOutPages(TGmPreview& preview) {
  TGmCanvas& canvas = preview.Canvas();
  canvas.Font.Name = "Arial";
  canvas.Font.Points = 9;
  for (int32_t page = 0; page < kPages; ++page) {
    if (page > 0) preview.NewPage();
    for (int32_t row = 0; row < 40; ++row) {
      const Extended y = 40 + row * 24;
      for (int32_t cell = 0; cell < 5; ++cell)
        canvas.TextOut("C\xE9lula " + std::to_string(page) + "." + std::to_string(row) + "." + std::to_string(cell),
                       gmPixels, 40 + cell * 140, y);
    }
    for (int32_t line = 0; line < 50; ++line) canvas.Line(gmPixels, 40, 36 + line * 19.2L, 740, 36 + line * 19.2L);
  }
}

void HtmlPages(benchmark::State& state) {
  TGmPreview preview;
  LayOutPages(preview);
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TPreviewHTML(preview).SaveToStream(out);
    bytes = out.GetSize();
    benchmark::DoNotOptimize(bytes);
  }
  // Per page: the time divided by the pages of each pass.
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["per_page"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(HtmlPages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv::Reports

BENCHMARK_MAIN();
