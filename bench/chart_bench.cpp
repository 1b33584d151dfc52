// Charts from data to a picture: a bar chart of 12 categories by 4 series
// and a pie of 12 slices, each filled from a data set, drawn into a
// metafile and from it to a PNG of 640 x 400 pixels; and the fill alone
// from 10,000 records. Beside them, in the same run, matplotlib (Agg) draws
// the same charts to PNGs of the same size as a python3 child process that
// times its own drawing (skipped with a note without the module). Five runs
// each; min and median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/python_peer.h"
#include "bench/sample_program_folder.h"
#include "platform/charts/chart_painter.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/metafile.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_graph_chart.h"
#include "reports/rendering/md_render_fixture_for_tests.h"

namespace {

using namespace kuv;
using namespace kuv::Reports;

constexpr int kWidth = 640;
constexpr int kHeight = 400;
const char* const kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// The peer's values too (chart_peer.py).
double Value(int category, int series) { return 100 + (category * 37 + series * 53) % 400; }

// A Metro chart item over MES, SERIE and VALOR, and a data set of records
// cycling through the months and the series.
class TChartSource {
 public:
  TChartSource(TMDGraphLayoutSerieType type, int seriesCount, int records) {
    Testing::StartReportUnits();
    document_.SetUniverse(&universe_);
    item_ = document_.MasterPage().AddItemOfType("base.graph");
    graph_ = dynamic_cast<TMDGraphLayout*>(item_->GetObject());
    graph_->SetSeriesType(type);
    graph_->SetStyleName("Metro");
    graph_->SetShowLegends(true);
    Add(graph_->GetCategories(), "MES");
    if (seriesCount > 1) Add(graph_->GetSeries(), "SERIE");
    Add(graph_->GetValues(), "VALOR");
    std::vector<std::vector<Variant>> rows;
    for (int r = 0; r < records; ++r) {
      const int k = r % 12, s = (r / 12) % seriesCount;
      rows.push_back({Variant(std::string(kMonths[k])), Variant("S" + std::to_string(s + 1)), Variant(Value(k, s))});
    }
    view_ = Testing::MakeView(Testing::MakeRecordset({{"MES", 'A', 3, 0}, {"SERIE", 'A', 2, 0}, {"VALOR", 'N', 8, 2}},
                                                     rows));
  }
  std::unique_ptr<Charts::TChart> Fill() { return FillGraphChart(*graph_, *view_, kWidth, kHeight, [](TDataSet&) {}); }

 private:
  static void Add(TMDDataItemList& list, const char* field) {
    TMDCustomDataItem& item = *list.AddNew();
    item.SetCaption(field);
    item.ResultFieldName = field;
  }

  MDModel::TSampleUniverse universe_{bench::SampleUniverseFolder()};
  TMDPagesLayout document_;
  IntfPtr<IMDPageItem> item_;
  TMDGraphLayout* graph_ = nullptr;
  std::unique_ptr<TkuvMethodView> view_;
};

template <class TRun>
void Timed(benchmark::State& state, TRun run) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void DrawToPng(TChartSource& source, const std::string& file) {
  const auto chart = source.Fill();
  TMetafile picture;
  picture.SetSize(kWidth, kHeight);
  Charts::DrawChart(*chart, *picture.NewCanvas(), {0, 0, kWidth, kHeight});
  picture.Rasterize()->SavePng(file);
}

void BM_BarChart12x4(benchmark::State& state) {
  TChartSource source(stBar, 4, 48);
  Timed(state, [&] { DrawToPng(source, "/tmp/kuv-bench-chart-bar.png"); });
}

void BM_Pie12(benchmark::State& state) {
  TChartSource source(stPie, 1, 12);
  Timed(state, [&] { DrawToPng(source, "/tmp/kuv-bench-chart-pie.png"); });
}

void BM_Fill10000Records(benchmark::State& state) {
  TChartSource source(stBar, 4, 10000);
  Timed(state, [&] { benchmark::DoNotOptimize(source.Fill()); });
}

void Matplotlib(benchmark::State& state, const std::string& kind) {
  const std::string python = PeerPython("matplotlib");
  if (python.empty()) {
    state.SkipWithError("python3-matplotlib is not installed: no peer figures");
    return;
  }
  const std::string command =
      python + " " + PEER_SCRIPT + " " + kind + " /tmp/kuv-bench-chart-peer-" + kind + ".png";
  RunTimedPeer(state, command);
}

void BM_MatplotlibBar12x4(benchmark::State& state) { Matplotlib(state, "bar"); }
void BM_MatplotlibPie12(benchmark::State& state) { Matplotlib(state, "pie"); }

void Runs(benchmark::internal::Benchmark* b, int iterations) {
  b->UseManualTime()->Iterations(iterations)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->Unit(benchmark::kMillisecond);
}
void OurRuns(benchmark::internal::Benchmark* b) { Runs(b, 10); }
void PeerRuns(benchmark::internal::Benchmark* b) { Runs(b, 1); }

BENCHMARK(BM_BarChart12x4)->Apply(OurRuns);
BENCHMARK(BM_MatplotlibBar12x4)->Apply(PeerRuns);
BENCHMARK(BM_Pie12)->Apply(OurRuns);
BENCHMARK(BM_MatplotlibPie12)->Apply(PeerRuns);
BENCHMARK(BM_Fill10000Records)->Apply(OurRuns);

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 1);
  kuv::bench::SampleProgramFolder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
