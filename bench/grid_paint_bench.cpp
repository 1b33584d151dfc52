// Painting a data grid that shows 1,000 rows of 7 columns shaped as the
// sales of vendas.Todas (held in memory) with cairo, against drawing the
// same display texts at the same places on the same surface without a grid.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/sales_rows_for_bench.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

constexpr int32_t kRows = 1000;
constexpr int32_t kWidth = 560;
// Title, rows of 24 and the footer band below them.
constexpr int32_t kHeight = 23 + kRows * 24 + 24 + 4;

std::unique_ptr<TkuvRecordset> AllSales() { return bench::SalesRecordset(kRows); }

struct TBenchGrid {
  TWinControl form;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  TBenchGrid() {
    form.SetBounds(0, 0, kWidth, kHeight);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, kWidth, kHeight);
    form.HandleNeeded();
    view.SetClientRecordset(AllSales().release());
    view.Open();
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
};

void BM_GridPaint(benchmark::State& state) {
  TBenchGrid b;
  TCairoDC dc(kWidth, kHeight);
  for (auto _ : state) b.grid.PaintTo(dc, 0, 0);
  state.counters["rows"] = b.grid.DataLink().BufferCount();
}
BENCHMARK(BM_GridPaint)->Unit(benchmark::kMillisecond);

// The texts the grid writes, where it writes them, from a recording of its paint.
struct TPlacedText {
  int x, y;
  std::string text;
};
std::vector<TPlacedText> GridTexts() {
  TBenchGrid b;
  TRecordingDC recording;
  b.grid.PaintTo(recording, 0, 0);
  std::vector<TPlacedText> texts;
  for (const std::string& call : recording.Calls()) {
    if (call.rfind("TextOut ", 0) != 0) continue;
    size_t comma = call.find(','), space = call.find(' ', comma), open = call.find('"'),
           close = call.find('"', open + 1);
    texts.push_back({std::stoi(call.substr(8, comma - 8)), std::stoi(call.substr(comma + 1, space - comma - 1)),
                     call.substr(open + 1, close - open - 1)});
  }
  return texts;
}

void BM_TextsWithoutGrid(benchmark::State& state) {
  const std::vector<TPlacedText> texts = GridTexts();
  TCairoDC dc(kWidth, kHeight);
  TCanvas canvas(&dc);
  for (auto _ : state) {
    canvas.Brush = {clWhite, TBrushStyle::bsSolid};
    canvas.FillRect({0, 0, kWidth, kHeight});
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (const TPlacedText& t : texts) canvas.TextOut(t.x, t.y, t.text);
  }
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_TextsWithoutGrid)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
