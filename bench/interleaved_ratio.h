#pragma once
// Two pieces of work timed in turn, each iteration running both, so that a
// change of the machine's load meets both sides alike: the thread's CPU time
// of each run, and the ratio of the two medians as the benchmark's counter
// (with each side's median in milliseconds beside it).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace kuv::bench {

inline double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double MedianMs(std::vector<double> times) {
  if (times.empty()) return 0;
  const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return *middle;
}

// ours() and peer() each run their side once and answer its CPU time in
// milliseconds (ThreadCpuMs around the work alone, set-up left out).
template <class Ours, class Peer>
void InterleavedRatio(benchmark::State& state, Ours ours, Peer peer) {
  std::vector<double> oursMs, peerMs;
  bool oursFirst = true;
  for (auto _ : state) {
    // Which side runs first alternates: neither always finds the caches the other left.
    if (oursFirst) {
      oursMs.push_back(ours());
      peerMs.push_back(peer());
    } else {
      peerMs.push_back(peer());
      oursMs.push_back(ours());
    }
    oursFirst = !oursFirst;
  }
  const double oursMedian = MedianMs(oursMs), peerMedian = MedianMs(peerMs);
  state.counters["ours_ms"] = oursMedian;
  state.counters["peer_ms"] = peerMedian;
  state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
}

// The CPU time fn takes, in milliseconds.
template <class Fn>
double CpuMsOf(Fn fn) {
  const double start = ThreadCpuMs();
  fn();
  return ThreadCpuMs() - start;
}

}  // namespace kuv::bench
