// Compiling one-level queries over the sales universe: the query text into
// members (SetQueryText) and the level's select (LevelSelect), for the
// worked example and for a six-member query with three conditions.
#include <benchmark/benchmark.h>

#include <string>

#include "dimmod/md_level_select.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace {

using kuv::MDModel::TMDProcessor;
using kuv::MDModel::TSalesUniverse;

const char* const kWorkedExample = "select Venda.Situacao, sum(Venda.Valor)";
const char* const kSixMembers =
    "select Cliente.UF, Cliente.Nome, Produto.Categoria, sum(Venda.Valor), count(Venda.Id), max(Venda.Quantidade) "
    "where Cliente.UF in ['SP','RJ'] and Venda.Situacao = 'Faturada' and sum(Venda.Valor) > 100";

void SetText(benchmark::State& state, const char* text) {
  TSalesUniverse universe;
  TMDProcessor query;
  query.SetUniverse(&universe);
  for (auto _ : state) {
    query.QueryText.clear();  // the same text again would only unprepare
    query.SetQueryText(text);
    benchmark::DoNotOptimize(query.Members.data());
  }
}

void Select(benchmark::State& state, const char* text) {
  TSalesUniverse universe;
  TMDProcessor query;
  query.SetUniverse(&universe);
  query.SetName("MAIN");
  query.SetQueryText(text);
  for (auto _ : state) {
    std::string select = kuv::MDModel::LevelSelect(query);
    benchmark::DoNotOptimize(select.data());
  }
}

void BM_SetQueryTextWorkedExample(benchmark::State& state) { SetText(state, kWorkedExample); }
void BM_SetQueryTextSixMembers(benchmark::State& state) { SetText(state, kSixMembers); }
void BM_LevelSelectWorkedExample(benchmark::State& state) { Select(state, kWorkedExample); }
void BM_LevelSelectSixMembers(benchmark::State& state) { Select(state, kSixMembers); }

BENCHMARK(BM_SetQueryTextWorkedExample);
BENCHMARK(BM_SetQueryTextSixMembers);
BENCHMARK(BM_LevelSelectWorkedExample);
BENCHMARK(BM_LevelSelectSixMembers);

}  // namespace

BENCHMARK_MAIN();
