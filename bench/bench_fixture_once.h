#pragma once
// A benchmark program's fixture (a host, a window with its input): made at
// its first use and ended by the program's main once the benchmarks ran.
// Left to the end of the program, it would be ended after statics it still
// uses (the date settings a host's last log entries are written with, the
// pool of a window's back buffers) and crash the program's exit.
#include <benchmark/benchmark.h>

#include <optional>

namespace kuv::bench {

template <class T>
class TFixtureOnce {
 public:
  T& Get() {
    if (!fixture_) fixture_.emplace();
    return *fixture_;
  }
  void End() { fixture_.reset(); }

 private:
  std::optional<T> fixture_;
};

}  // namespace kuv::bench

// The benchmarks' main, ending the program's fixture before its statics.
#define KUV_BENCHMARK_MAIN_ENDING(fixtureOnce)                         \
  int main(int argc, char** argv) {                                 \
    ::benchmark::Initialize(&argc, argv);                           \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                          \
    ::benchmark::Shutdown();                                        \
    fixtureOnce.End();                                                 \
    return 0;                                                       \
  }
