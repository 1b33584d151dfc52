// The model's name translation and object cache: Translate over expressions
// new to the session and over expressions it has seen, and 1,000,000
// acquire/release cycles of the object cache over 100 names on 8 threads
// (the cache must end with exactly 100 entries and not grow in memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "dimmod/md_object_cache.h"
#include "dimmod/md_session.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_translate.h"

namespace {

using namespace kuv::MDModel;

// A large query's worth of member and condition expressions.
constexpr int kExpressions = 200;

std::vector<std::string> Expressions() {
  std::vector<std::string> texts;
  texts.reserve(kExpressions);
  for (int i = 0; i < kExpressions; ++i)
    texts.push_back("sum(Venda.Valor * Item" + std::to_string(i) + ".Quantidade)" + (i % 4 ? "" : " / 100"));
  return texts;
}

void BM_TranslateNew(benchmark::State& state) {
  const std::vector<std::string> texts = Expressions();
  size_t length = 0;
  for (auto _ : state) {
    TMDSession session(nullptr, false);
    for (const auto& text : texts) length += Translate(session, text).size();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(state.iterations() * kExpressions);
}
BENCHMARK(BM_TranslateNew);

void BM_TranslateKnown(benchmark::State& state) {
  const std::vector<std::string> texts = Expressions();
  TMDSession session(nullptr, false);
  for (const auto& text : texts) Translate(session, text);
  size_t length = 0;
  for (auto _ : state)
    for (const auto& text : texts) length += Translate(session, text).size();
  benchmark::DoNotOptimize(length);
  state.counters["collisions"] = session.Translations.Collisions();
  state.SetItemsProcessed(state.iterations() * kExpressions);
}
BENCHMARK(BM_TranslateKnown);

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_CacheAcquireRelease(benchmark::State& state) {
  constexpr int kThreads = 8;
  constexpr int kCycles = 1000000;
  constexpr int kNames = 100;
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) names.push_back("bench.cache." + std::to_string(i));
  long rss_growth = 0;
  for (auto _ : state) {
    const long rss = MaxRssKb();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kCycles / kThreads; ++i) {
          const std::string& name = names[(i * 7 + t) % kNames];
          kuv::TObject* obj = CacheAcquire(name);
          if (!obj) obj = new TFieldsList();
          CacheRelease(name, obj);
        }
      });
    for (auto& thread : threads) thread.join();
    rss_growth = MaxRssKb() - rss;
  }
  // Nothing else in this program uses the cache.
  if (CacheEntryCount() != kNames) state.SkipWithError("the cache does not hold exactly 100 entries");
  state.counters["entries"] = CacheEntryCount();
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_CacheAcquireRelease)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
