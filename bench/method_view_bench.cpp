// Method views over quillomar.vendas.Todas (100,000 sales) from a host that
// serves the package protocol in process on 127.0.0.1, beside the same work
// done without a view: opening a view against a bare KuvCall of the
// transaction, walking every row and field with Next against reading the
// result recordset directly, and jumping to the last row.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_fixture_once.h"
#include "bench/serving_host_for_bench.h"
#include "client/methodviews/method_view.h"
#include "server/common/remote/kuv_call.h"

namespace {

using namespace kuv;

constexpr int kSales = 100000;
constexpr const char* kMethod = "quillomar.vendas.Todas";

struct TViewBenchHost : bench::TServingHost {
  TViewBenchHost() : TServingHost("viewbench", kSales) {}
};
bench::TFixtureOnce<TViewBenchHost> gHost;
TViewBenchHost& TheHost() { return gHost.Get(); }

void OpenView(TkuvMethodView& view) {
  view.Server = TheHost().Address();
  view.SetTransaction(kMethod);
  view.Open();
  if (view.RecordCount() != kSales) std::abort();
}

void BM_BareKuvCall(benchmark::State& state) {
  const std::string address = TheHost().Address();
  for (auto _ : state) benchmark::DoNotOptimize(KuvCall(kMethod, {}, {}, address)->RecordCount());
}
BENCHMARK(BM_BareKuvCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenView(benchmark::State& state) {
  TheHost();
  for (auto _ : state) {
    TkuvMethodView view;
    OpenView(view);
  }
}
BENCHMARK(BM_OpenView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReadResultRecordsetDirectly(benchmark::State& state) {
  std::unique_ptr<TkuvRecordset> rs = KuvCall(kMethod, {}, {}, TheHost().Address());
  for (auto _ : state)
    for (rs->First(); !rs->Eof(); rs->Next())
      for (int32_t i = 0; i < rs->FieldCount(); ++i) benchmark::DoNotOptimize(rs->GetValueByIndex(i));
}
BENCHMARK(BM_ReadResultRecordsetDirectly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WalkViewWithNext(benchmark::State& state) {
  TkuvMethodView view;
  OpenView(view);
  for (auto _ : state)
    for (view.First(); !view.Eof(); view.Next())
      for (int32_t i = 0; i < view.FieldCount(); ++i) benchmark::DoNotOptimize(view.Fields(i).AsVariant());
}
BENCHMARK(BM_WalkViewWithNext)->Unit(benchmark::kMillisecond)->Iterations(5);

// Only the shown buffers are read: the time does not grow with the rows.
void BM_JumpToLastRow(benchmark::State& state) {
  TkuvMethodView view;
  OpenView(view);
  for (auto _ : state) {
    view.First();
    view.Last();
    benchmark::DoNotOptimize(view.RecNo());
  }
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMicrosecond);

}  // namespace

KUV_BENCHMARK_MAIN_ENDING(gHost)
