// A matrix item over a 100,000-row result (the cube benchmark's seeded rows:
// states and cities down, months across, the sum of VALOR): from the data's
// arrival to the first paint of its grid at 1280 x 800 on cairo; beside it,
// in the same run, the cube's own load of the same rows with the levels that
// grid shows (cells, row members, column members), and pandas' pivot_table
// of the same rows (the generator of scripts/bench-cube-peers). The target:
// the matrix at most the cube's load and levels plus 30 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/cube_rows_for_bench.h"
#include "bench/python_peer.h"
#include "bench/sample_program_folder.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_universe.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/dashboards/cube/slice.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_matrix_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/query_rows.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv {
namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

Reports::TRows MatrixRows() {
  Reports::TRows rows;
  rows.reserve(kRows);
  bench::ForEachCubeRow(kRows, [&](const bench::TCubeRow& row) {
    rows.push_back({{"cliente.uf", Variant(row.Uf)},
                    {"cliente.cidade", Variant(row.Cidade)},
                    {"data.mes", Variant(row.Mes)},
                    {"sum(venda.valor)", Variant(static_cast<double>(row.Cents) / 100.0)}});
  });
  return rows;
}

// A prepared matrix on a dashboard over the sample universe, its result the seeded rows.
struct TMatrixBoard {
  TMatrixBoard() {
    universe.MetaStorage = std::make_shared<MDModel::TMDOFolderStorage>(bench::SampleUniverseFolder());
    universe.LoadFromFile("quillomar.mdu");
    dashboard.SetUniverse(&universe);
    dashboard.AsyncQueries = false;
    dashboard.AutoRefresh = false;
    dashboard.SetBounds(0, 0, kWidth, kHeight);
    matrix = dashboard.Own(std::make_unique<Reports::TMDODashMatrixView>(&dashboard));
    matrix->SetParent(&dashboard);
    matrix->SetBounds(0, 0, kWidth, kHeight);
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(
        R"x(<dash.matrix name="M"><cols><item expression="cliente.uf" exprtype="0"/><item expression="cliente.cidade" exprtype="0"/>)x"
        R"x(<item expression="sum(venda.valor)" exprtype="1"/></cols><rows><item expression="data.mes" exprtype="0"/></rows></dash.matrix>)x");
    matrix->LoadFromXML(xml.DocumentElement());
    matrix->Prepare();
    Reports::AnswerQuery(matrix->QueryView(), MatrixRows());
  }
  MDModel::TMDUniverse universe;
  Reports::TMDODashboard dashboard;
  Reports::TMDODashMatrixView* matrix = nullptr;
};

void Statistics(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_MatrixDataArrivedToPaint(benchmark::State& state) {
  // Never freed: the controls must not outlive the process-wide registries at exit.
  static TMatrixBoard* board = new TMatrixBoard;
  TCairoDC dc(kWidth, kHeight);
  for (auto _ : state) {
    board->matrix->DataArrived();
    board->matrix->Grid()->PaintTo(dc, 0, 0);
  }
  state.counters["row_members"] = board->matrix->Grid()->MainView()->RowAxis().MemberCount();
}

void BM_CubeLoadAndLevels(benchmark::State& state) {
  static std::unique_ptr<TkuvRecordset> source = bench::CubeSource(kRows);
  for (auto _ : state) {
    TkuvCube cube;
    cube.FactNames() = {"VALOR"};
    cube.Load(*source);
    TkuvSlice slice(cube);
    for (const std::vector<std::string>& fields :
         {std::vector<std::string>{"UF", "CIDADE", "MES"}, {"UF", "CIDADE"}, {"MES"}})
      benchmark::DoNotOptimize(slice.Level(fields, true));
  }
}

void BM_PandasPivotTable(benchmark::State& state) {
  const std::string python = PeerPython("pandas");
  if (python.empty()) return state.SkipWithError("python3-pandas is not installed: no peer figures");
  const std::string command = python + " " + PEER_SCRIPT + " " + std::to_string(kRows);
  RunTimedPeer(state, command);
}

BENCHMARK(BM_MatrixDataArrivedToPaint)->Apply(Statistics);
BENCHMARK(BM_CubeLoadAndLevels)->Apply(Statistics);
BENCHMARK(BM_PandasPivotTable)->Apply(Statistics)->UseManualTime();

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
