// Exporting a data grid of 7 columns shaped as the sales of vendas.Todas
// (held in memory) to an XML spreadsheet file, against writing the same
// rows' texts as CSV to a file through the same dataset walk; and the peak
// resident memory the export adds, for 1,000 and for 100,000 rows (the
// export streams, so the two should be close).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_memory.h"
#include "bench/sales_rows_for_bench.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_ex_export.h"
#include "client/methodviews/method_view.h"
#include "platform/core/stream.h"
#include "platform/data/data_source.h"

namespace kuv {
namespace {

struct TExportGrid {
  TWinControl form;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  explicit TExportGrid(int32_t rows) {
    form.SetBounds(0, 0, 600, 400);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 600, 400);
    form.HandleNeeded();
    view.SetClientRecordset(bench::SalesRecordset(rows).release());
    view.Open();
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
};

// A file in the temporary folder, truncated for each run.
struct TOutFile {
  std::string path = "/tmp/kuv_grid_export_bench." + std::to_string(getpid());
  ~TOutFile() { unlink(path.c_str()); }
  THandleStream Open() const { return THandleStream(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), true); }
};

void BM_GridExportXml(benchmark::State& state) {
  TExportGrid g(static_cast<int32_t>(state.range(0)));
  TOutFile file;
  for (auto _ : state) {
    THandleStream out = file.Open();
    WriteGridSpreadsheet(g.grid, out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridExportXml)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same dataset walk writing each shown field's display text, comma
// separated, through a buffer of the writer's size.
void BM_GridTextsAsCsv(benchmark::State& state) {
  TExportGrid g(static_cast<int32_t>(state.range(0)));
  TOutFile file;
  for (auto _ : state) {
    THandleStream out = file.Open();
    std::string buffer;
    TDataSet& data = *g.grid.DataLink().DataSet();
    data.DisableControls();
    for (data.First(); !data.Eof(); data.Next()) {
      for (int32_t f = 0; f < data.FieldCount(); ++f) {
        if (f > 0) buffer.push_back(',');
        buffer += data.Fields(f).DisplayText();
      }
      buffer.push_back('\n');
      if (buffer.size() >= 60 * 1024) {
        out.WriteBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
        buffer.clear();
      }
    }
    out.WriteBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
    data.EnableControls();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridTextsAsCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

// The resident memory the export adds over what the grid and its rows hold.
// The view is walked once first: its first walk builds what any reader of
// all its rows needs, which is the view's and not the export's.
void BM_GridExportPeakMemory(benchmark::State& state) {
  TExportGrid g(static_cast<int32_t>(state.range(0)));
  TOutFile file;
  for (g.view.First(); !g.view.Eof(); g.view.Next()) {
  }
  g.view.First();
  double added = 0;
  for (auto _ : state) {
    bench::ResetPeakResident();
    const double before = bench::ResidentMB();
    ExportGridToFile(g.grid, file.path);
    added = bench::PeakResidentMB() - before;
  }
  state.counters["added_peak_MB"] = added;
}
BENCHMARK(BM_GridExportPeakMemory)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
