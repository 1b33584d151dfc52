// Compiling whole scripts over the sales universe: a typical report query
// (six members, one of them a grand total computed in a sub-level, three
// conditions) through SetQueryText and Prepare; and 100,000 distinct
// queries through one long-lived processor, with resident memory after the
// first 10,000 and at the end, and the universe's objects and relations
// checked back at their loaded counts after every compile.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_memory.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace {

using kuv::MDModel::TMDProcessor;
using kuv::MDModel::TSalesUniverse;

const char* const kReportQuery =
    "select Cliente.UF, Cliente.Nome, Produto.Categoria, sum(Venda.Valor), sum(Venda.Valor){l: _top}, "
    "count(Venda.Id) where Cliente.UF in ['SP','RJ'] and Cliente.Cidade <> 'Santos' and "
    "Produto.Categoria <> 'Outros'";

std::string Compile(TMDProcessor& query, const std::string& text) {
  query.SetQueryText(text);
  std::string script;
  query.Prepare(script);
  return script;
}

// The grand total's level comes first; the main select reads its work table.
bool HasTwoLevels(const std::string& script) {
  const size_t level = script.find("#set(query_1,${#createtable(");
  const size_t main = script.find("select:MAIN ");
  return level != std::string::npos && main != std::string::npos && level < main &&
         script.find("#replace(query_1)", main) != std::string::npos;
}

void BM_CompileReportQuery(benchmark::State& state) {
  TSalesUniverse universe;
  TMDProcessor query;
  query.SetUniverse(&universe);
  if (!HasTwoLevels(Compile(query, kReportQuery))) {
    state.SkipWithError("the report query did not compile to a sub-level and the main select");
    return;
  }
  for (auto _ : state) {
    query.QueryText.clear();  // the same text again would only unprepare
    std::string script = Compile(query, kReportQuery);
    benchmark::DoNotOptimize(script.data());
  }
}

void BM_HundredThousandDistinctQueries(benchmark::State& state) {
  constexpr int kQueries = 100000;
  constexpr int kWarmUp = 10000;
  TSalesUniverse universe;
  const int objects = universe.Objects->Count();
  const int relations = universe.Relations->Count();
  TMDProcessor query;
  query.SetUniverse(&universe);
  double after_warm_up = 0;
  for (auto _ : state) {
    for (int i = 0; i < kQueries; ++i) {
      std::string script = Compile(query, std::string(kReportQuery) + " and Cliente.Codigo > " + std::to_string(i));
      benchmark::DoNotOptimize(script.data());
      if (universe.Objects->Count() != objects || universe.Relations->Count() != relations) {
        state.SkipWithError("the universe kept objects or relations of a compile");
        return;
      }
      if (i + 1 == kWarmUp) after_warm_up = kuv::bench::ResidentMB();
    }
  }
  state.counters["rss_after_10k_MB"] = after_warm_up;
  state.counters["rss_end_MB"] = kuv::bench::ResidentMB();
}

BENCHMARK(BM_CompileReportQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredThousandDistinctQueries)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
