// Filling 10,000 rows into a view that holds 10,000, with the key field
// flagged no-duplicates (the held values are read and every fill row is
// checked against them) and without the flag. No fill row repeats a held
// key, so both sides append the same 10,000 rows and the difference is the
// check alone; both run in one program so that the ratio holds under one
// load, and the ratio benchmark runs them in turn and compares medians.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/interleaved_ratio.h"
#include "client/methodviews/fill_method.h"
#include "client/methodviews/method_view.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

constexpr int kRows = 10000;

std::unique_ptr<TkuvRecordset> Rows(int first) {
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i)
    rows.push_back({Variant(first + i), Variant("produto " + std::to_string(first + i)), Variant(i % 7)});
  return test::Table({{"PRODUTO", 'N', 10}, {"NOME", 'A', 40}, {"QUANTIDADE", 'N', 10}}, rows);
}

// The fill's rows, none of them held by the targets.
std::unique_ptr<TFillMethod> NewFill() {
  auto fill = std::make_unique<TFillMethod>(std::make_unique<TkuvMethodView>());
  fill->View().SetClientRecordset(Rows(kRows).release());
  fill->View().Open();
  fill->NoVisibleParams = false;
  return fill;
}

std::unique_ptr<TkuvMethodView> NewTarget(bool noDuplicates) {
  auto held = Rows(0);
  if (noDuplicates) held->FieldDef(0).Flags = kDefVisible | kDefExclusive;
  auto target = std::make_unique<TkuvMethodView>();
  target->SetClientRecordset(held.release());
  target->Open();
  return target;
}

void FillInto(benchmark::State& state, bool noDuplicates) {
  std::unique_ptr<TFillMethod> fill = NewFill();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TkuvMethodView> target = NewTarget(noDuplicates);
    state.ResumeTiming();
    benchmark::DoNotOptimize(fill->Fill(*target));
  }
}

void BM_FillWithoutDuplicateCheck(benchmark::State& state) { FillInto(state, false); }
void BM_FillWithDuplicateCheck(benchmark::State& state) { FillInto(state, true); }

// Both fills in turn each iteration: the ratio of their median CPU times.
void BM_FillDuplicateCheckRatio(benchmark::State& state) {
  std::unique_ptr<TFillMethod> fill = NewFill();
  auto side = [&](bool noDuplicates) {
    std::unique_ptr<TkuvMethodView> target = NewTarget(noDuplicates);
    return bench::CpuMsOf([&] { benchmark::DoNotOptimize(fill->Fill(*target)); });
  };
  bench::InterleavedRatio(state, [&] { return side(true); }, [&] { return side(false); });
}

BENCHMARK(BM_FillWithoutDuplicateCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWithDuplicateCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDuplicateCheckRatio)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
