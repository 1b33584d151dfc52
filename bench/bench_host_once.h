#pragma once
// A benchmark program's host: made at its first use and ended by the
// program's main once the benchmarks ran. Left to the end of the program, a
// host would be ended after statics it still uses (the date settings its
// last log entries are written with) and crash the program's exit.
#include <benchmark/benchmark.h>

#include <optional>

namespace kuv::bench {

template <class T>
class THostOnce {
 public:
  T& Get() {
    if (!host_) host_.emplace();
    return *host_;
  }
  void End() { host_.reset(); }

 private:
  std::optional<T> host_;
};

}  // namespace kuv::bench

// The benchmarks' main, ending the program's host before its statics.
#define KUV_BENCHMARK_MAIN_ENDING(hostOnce)                         \
  int main(int argc, char** argv) {                                 \
    ::benchmark::Initialize(&argc, argv);                           \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                          \
    ::benchmark::Shutdown();                                        \
    hostOnce.End();                                                 \
    return 0;                                                       \
  }
