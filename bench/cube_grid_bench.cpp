// The cube grid in table mode (rows UF and CIDADE with totals, columns MES,
// the measure VALOR) over the seeded rows of the cube benchmark: a
// 1280 x 800 paint on cairo over 1,000,000 rows (13,528 row members) and
// over 10,000 rows, which should cost the same since only the sections in
// view are painted; and a Reload of the 1,000,000-row grid over a freshly
// loaded cube beside the cube's own build of the six levels such a grid
// needs, in the same run. Five repetitions of each. Then the chart mode of
// columns: a paint over 500 column members (CIDADE) by about 40 visible
// rows (UF and MES) of 100,000 rows; and 100,000 registrations of chart
// points into the one registry the content keeps and clears at each resize
// (after its first paint), and into a new registry each time, with the page
// faults of each iteration.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "bench/cube_rows_for_bench.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/dashboards/cube/slice.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/data_points.h"

namespace kuv {
namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

TkuvRecordset& Source(int32_t rows) {
  static std::unique_ptr<TkuvRecordset> large = bench::CubeSource(1000000);
  static std::unique_ptr<TkuvRecordset> middle = bench::CubeSource(100000);
  static std::unique_ptr<TkuvRecordset> small = bench::CubeSource(10000);
  return rows > 100000 ? *large : rows > 10000 ? *middle : *small;
}

std::unique_ptr<TkuvCube> LoadedCube(int32_t rows) {
  auto cube = std::make_unique<TkuvCube>();
  cube->FactNames() = {"VALOR", "QTD"};
  cube->Load(Source(rows));
  return cube;
}

// A table-mode grid over cube, its areas filled, not yet bound.
std::unique_ptr<TkuvCubeGrid> TableGrid(TkuvCube& cube) {
  auto grid = std::make_unique<TkuvCubeGrid>();
  grid->SetBounds(0, 0, kWidth, kHeight);
  grid->SetCube(&cube);
  grid->RowAxis().FieldsArea().AddColumn("UF");
  grid->RowAxis().FieldsArea().AddColumn("CIDADE");
  grid->ColumnAxis().FieldsArea().AddColumn("MES");
  grid->ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid->SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid->SetShowTotals(1);
  return grid;
}

void BM_Paint(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  std::unique_ptr<TkuvCube> cube = LoadedCube(rows);
  std::unique_ptr<TkuvCubeGrid> grid = TableGrid(*cube);
  grid->SetActive(true);
  TCairoDC dc(kWidth, kHeight);
  for (auto _ : state) grid->PaintTo(dc, 0, 0);
  state.counters["row_members"] = grid->RowAxis().GetViewAxis()->MemberCount();
  grid->SetCube(nullptr);
}

void BM_Reload(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TkuvCube> cube = LoadedCube(1000000);
    std::unique_ptr<TkuvCubeGrid> grid = TableGrid(*cube);
    state.ResumeTiming();
    grid->Reload();
    state.PauseTiming();
    grid->SetCube(nullptr);
    grid.reset();
    cube.reset();
    state.ResumeTiming();
  }
}

// The levels of rows (UF, CIDADE) by columns MES with totals, on a fresh cube.
void BM_LevelBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TkuvCube> cube = LoadedCube(1000000);
    state.ResumeTiming();
    {
      TkuvSlice slice(*cube);
      for (const std::vector<std::string>& fields : std::vector<std::vector<std::string>>{
               {"UF", "CIDADE", "MES"}, {"UF", "CIDADE"}, {"UF", "MES"}, {"UF"}, {"MES"}, {}})
        benchmark::DoNotOptimize(slice.Level(fields, true));
    }
    state.PauseTiming();
    cube.reset();
    state.ResumeTiming();
  }
}

void BM_ChartPaint(benchmark::State& state) {
  std::unique_ptr<TkuvCube> cube = LoadedCube(100000);
  TkuvCubeGrid grid;
  grid.SetBounds(0, 0, kWidth, 960);
  grid.SetCube(cube.get());
  grid.RowAxis().FieldsArea().AddColumn("UF");
  grid.RowAxis().FieldsArea().AddColumn("MES");
  grid.ColumnAxis().FieldsArea().AddColumn("CIDADE");
  grid.ColumnAxis().MeasuresArea().AddMeasureColumn("VALOR").AddMeasure("VALOR");
  grid.SetDisplayMode(1);
  grid.SetActive(true);
  TCairoDC dc(kWidth, 960);
  for (auto _ : state) grid.PaintTo(dc, 0, 0);
  state.counters["column_members"] = grid.ColumnAxis().GetViewAxis()->MemberCount();
  state.counters["visible_rows"] = grid.Content().ClientHeight() / grid.Content().RowHeight();
  grid.SetCube(nullptr);
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

void AddPoints(TDataPoints& points) {
  static const TBlockValues block{{"UF"}, {{Variant("SP")}}};
  static const std::vector<std::string> names{"UF"};
  for (int32_t i = 0; i < 100000; ++i) points.Add({i % 1000, i / 1000, i % 1000 + 6, i / 1000 + 6}, names, 0, block);
  benchmark::DoNotOptimize(points.Count());
}

// The content's registry after its first paint: cleared and filled again.
void BM_DataPointsAdd(benchmark::State& state) {
  TDataPoints points;
  AddPoints(points);
  const long faults = PageFaults();
  for (auto _ : state) {
    points.Clear();
    AddPoints(points);
  }
  state.counters["faults"] = benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
}

void BM_DataPointsAddNewRegistry(benchmark::State& state) {
  const long faults = PageFaults();
  for (auto _ : state) {
    TDataPoints points;
    AddPoints(points);
  }
  state.counters["faults"] = benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
}

void Statistics(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Paint)->Arg(1000000)->Arg(10000)->Apply(Statistics);
BENCHMARK(BM_Reload)->Iterations(1)->Apply(Statistics);
BENCHMARK(BM_LevelBuild)->Iterations(1)->Apply(Statistics);
BENCHMARK(BM_ChartPaint)->Apply(Statistics);
BENCHMARK(BM_DataPointsAdd)->Apply(Statistics);
BENCHMARK(BM_DataPointsAddNewRegistry)->Apply(Statistics);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
