// Painting a data grid that shows 40 rows of 7 columns shaped as the sales
// of vendas.Todas (held in memory) with cairo, each cell through the
// painter and the cell buffer, against drawing the same display texts in
// the same cells on the same surface without a grid (alone, and in turn
// with the grid's paint for the ratio of their medians). The grid reads and
// formats its fields, paints titles, cells, grid lines, drop buttons and the
// footer into the cell buffer and copies it row by row; the texts side draws
// the texts already formatted, each on its cell's background in the grid's
// font, alignment, inset and ellipsis (the titles, the cells and the
// footer's totals), without lines, bevels or copy. The row-height
// pass of an AutoHeight column over 100 and over 100,000 rows at the same
// client height, which measures only the rows that show.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved_ratio.h"
#include "bench/sales_rows_for_bench.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

constexpr int32_t kShownRows = 40;
constexpr int32_t kWidth = 600;
// Title, rows of 24 and the footer band below them.
constexpr int32_t kHeight = 23 + kShownRows * 24 + 24 + 4;

// Sales with notes (A 40, so AutoHeight is on for their column), some of them two lines high.
std::unique_ptr<TkuvRecordset> SalesWithNotes(int32_t count) {
  std::vector<std::vector<Variant>> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i)
    rows.push_back({Variant(i), Variant(i % 7 ? "entrega normal" : "entrega <b>urgente</b><br>ligar antes")});
  auto rs = test::Table({{"VENDA", 'N', 10}, {"OBS", 'A', 40}}, rows);
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;
  return rs;
}

struct TBenchGrid {
  TWinControl form;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  TBenchGrid(int32_t rows, bool notes) {
    form.SetBounds(0, 0, kWidth, kHeight);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, kWidth, kHeight);
    form.HandleNeeded();
    view.SetClientRecordset((notes ? SalesWithNotes(rows) : bench::SalesRecordset(rows)).release());
    view.Open();
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
};

void BM_GridPaint40Rows(benchmark::State& state) {
  TBenchGrid b(1000, false);
  TCairoDC dc(kWidth, kHeight);
  for (auto _ : state) b.grid.PaintTo(dc, 0, 0);
  state.counters["rows"] = b.grid.DataLink().BufferCount();
}
BENCHMARK(BM_GridPaint40Rows)->Unit(benchmark::kMillisecond);

// The grid's cells with the display texts it shows in them, each in the
// font, alignment and background the grid shows it with.
struct TPlacedText {
  TRect cell;
  std::string text;
  TCanvasFont font;
  uint32_t align;
  TColor back;
};
uint32_t TextAlign(TAlignment alignment) {
  return alignment == TAlignment::taRightJustify ? DT_RIGHT : alignment == TAlignment::taCenter ? DT_CENTER : DT_LEFT;
}
std::vector<TPlacedText> GridTexts(TBenchGrid& b) {
  std::vector<TPlacedText> texts;
  for (int32_t c = 0; c < static_cast<int32_t>(b.grid.VisibleColumns().size()); ++c) {
    TColumn& column = *b.grid.VisibleColumns()[static_cast<size_t>(c)];
    const int32_t raw = b.grid.DataToRawColumn(c);
    texts.push_back({b.grid.CellRect(raw, 0), column.Title().Caption(), column.Title().Font(),
                     TextAlign(column.Title().Alignment()), clBtnFace});
    for (int32_t r = 0; r < b.grid.DataLink().BufferCount(); ++r)
      b.grid.AtBufferRow(r, [&] {
        texts.push_back({b.grid.CellRect(raw, r + 1), column.Field()->DisplayText(), column.Font(),
                         TextAlign(column.Alignment()), clWindow});
      });
    // The column's total in the footer band, inside its frame.
    const TRect cell = b.grid.CellRect(raw, 0);
    const int32_t top = b.grid.Height() - b.grid.FooterRows() * b.grid.DefaultRowHeight() + 1;
    texts.push_back({{cell.Left + 2, top + 2, cell.Right - 2, b.grid.Height() - 2}, column.FooterText(), b.grid.Font(),
                     column.Field()->IsNumeric() ? DT_RIGHT : DT_LEFT, b.grid.FooterColor()});
  }
  return texts;
}

// Each text on its cell's background, as the grid's cells show them: inset
// 3 pixels on both sides, one line, vertically centred, cut with an ellipsis
// (the footer's totals are drawn the same way, a pixel further in).
void DrawTexts(TCanvas& canvas, const std::vector<TPlacedText>& texts) {
  for (const TPlacedText& t : texts) {
    canvas.Brush = {t.back, TBrushStyle::bsSolid};
    canvas.FillRect(t.cell);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = t.font;
    TRect box{t.cell.Left + 3, t.cell.Top, t.cell.Right - 3, t.cell.Bottom};
    canvas.DrawText(t.text, box, t.align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void BM_TextsWithoutGrid40Rows(benchmark::State& state) {
  TBenchGrid b(1000, false);
  const std::vector<TPlacedText> texts = GridTexts(b);
  TCairoDC dc(kWidth, kHeight);
  TCanvas canvas(&dc);
  for (auto _ : state) DrawTexts(canvas, texts);
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_TextsWithoutGrid40Rows)->Unit(benchmark::kMillisecond);

// Both paints in turn each iteration: the ratio of their median CPU times.
void BM_GridPaintRatio40Rows(benchmark::State& state) {
  TBenchGrid b(1000, false);
  const std::vector<TPlacedText> texts = GridTexts(b);
  TCairoDC gridDC(kWidth, kHeight), textDC(kWidth, kHeight);
  TCanvas canvas(&textDC);
  bench::InterleavedRatio(
      state, [&] { return bench::CpuMsOf([&] { b.grid.PaintTo(gridDC, 0, 0); }); },
      [&] { return bench::CpuMsOf([&] { DrawTexts(canvas, texts); }); });
}
BENCHMARK(BM_GridPaintRatio40Rows)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_RowHeights(benchmark::State& state) {
  TBenchGrid b(static_cast<int32_t>(state.range(0)), true);
  for (auto _ : state) b.grid.UpdateRowHeights();
  state.counters["tall rows"] = b.grid.RowHeights(1);
}
BENCHMARK(BM_RowHeights)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
