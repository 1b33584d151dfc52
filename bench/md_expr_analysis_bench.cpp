// The universe's analysis of a typical measure expression: a margin over two
// measures, each a sum over the sales fact, in a universe of 40 objects and
// 60 measures. Classifying and typing are asked of every member a query
// compiles; expanding turns the measure into the expression the script uses.
#include <benchmark/benchmark.h>

#include <string>

#include "dimmod/md_attribute.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_model_test_util.h"

namespace {

using namespace kuv::MDModel;

constexpr int kObjects = 20;  // of each kind
constexpr int kMeasures = 60;
const char* const kMargin = "(lucro / receita) * 100";

class TBenchUniverse : public TTestUniverse {
 public:
  TBenchUniverse() {
    for (int i = 0; i < kObjects; ++i) {
      TMDO& fact = AddObject("vendas" + std::to_string(i), "vendas" + std::to_string(i), mtFact);
      for (const char* name : {"valor", "custo", "quantidade"}) {
        TMDOAttribute& attribute = fact.Attributes->AddAttribute("main", name, true);
        attribute.DataType = 6;
      }
      AddObject("cliente" + std::to_string(i), "cliente" + std::to_string(i), mtDim, {"id", "nome"});
    }
    Measure("receita", "sum(vendas0.valor)");
    Measure("custo", "sum(vendas0.custo)");
    Measure("lucro", "receita - custo");
    for (int i = 3; i < kMeasures; ++i)
      Measure("m" + std::to_string(i), "sum(vendas" + std::to_string(i % kObjects) + ".quantidade)");
  }

 private:
  void Measure(const std::string& name, const std::string& expression) {
    TMDOAttribute& measure = Measures->AddAttribute("", name, true);
    measure.Expression = expression;
    measure.Caption = name;
  }
};

void BM_ClassifyExpression(benchmark::State& state) {
  TBenchUniverse universe;
  int kinds = 0;
  for (auto _ : state) kinds += universe.ClassifyExpression(kMargin);
  benchmark::DoNotOptimize(kinds);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyExpression);

void BM_ExprType(benchmark::State& state) {
  TBenchUniverse universe;
  std::string caption;
  std::string expanded;
  universe.ExpandMeasures(kMargin, caption, expanded, false);
  int32_t type = 0;
  int32_t width = 0;
  for (auto _ : state) universe.ExprType(expanded, type, width);
  benchmark::DoNotOptimize(type + width);
  state.SetLabel(expanded);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExprType);

void BM_ExpandMeasures(benchmark::State& state) {
  TBenchUniverse universe;
  std::string caption;
  std::string expanded;
  for (auto _ : state) universe.ExpandMeasures(kMargin, caption, expanded, true);
  benchmark::DoNotOptimize(expanded);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandMeasures);

}  // namespace

BENCHMARK_MAIN();
