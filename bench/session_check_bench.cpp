// The check of a call's session key: 10,000 live sessions, looked up and
// held for the call's length (then released) by 8 threads at once, each
// thread on keys of its own stride. Target: under 2 µs per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/host_sessions.h"

namespace {

constexpr int kSessions = 10000;

struct TTable {
  kuv::THostSessions Sessions;
  std::vector<std::string> Keys;
  TTable() {
    Keys.reserve(kSessions);
    for (int i = 0; i < kSessions; ++i)
      Keys.push_back(Sessions.Open({"usuario" + std::to_string(i), "USUARIOS"}, "PC-" + std::to_string(i)));
  }
};

TTable& Table() {
  static TTable table;
  return table;
}

void BM_SessionCheck(benchmark::State& state) {
  TTable& table = Table();
  size_t i = static_cast<size_t>(state.thread_index()) * 1237;
  for (auto _ : state) {
    auto call = table.Sessions.Enter(table.Keys[i % kSessions]);
    if (!call) state.SkipWithError("a live session was refused");
    benchmark::DoNotOptimize(call);
    i += 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionCheck)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
