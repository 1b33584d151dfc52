#pragma once
// The ReportLab peers of the layout benchmarks: a python3 child process
// that times only its layout loop and prints "pages seconds count", and
// may add its peak resident memory in KB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/python_peer.h"

namespace kuv::bench {

// Runs "python3 SCRIPT ARGUMENTS" once per iteration, its own seconds as
// the iteration's time; sets the counters pages, pages_per_s, named by
// count the third figure it printed and its rate (count + "_per_s": the
// same rows or words on both sides, where pages may differ), and peak_MB
// from a fourth. A skip
// with a note without the module.
inline void RunReportLabPeer(benchmark::State& state, const std::string& script, const std::string& arguments,
                             const char* count) {
  const std::string python = PeerPython("reportlab");
  if (python.empty()) {
    state.SkipWithError("python3-reportlab is not installed: no peer figures");
    return;
  }
  const std::string command = python + " " + script + " " + arguments;
  int pages = 0, read = 0;
  double figure = 0, peakKb = 0;
  for (auto _ : state) {
    FILE* peer = popen(command.c_str(), "r");
    double seconds = 0;
    if (!peer || (read = std::fscanf(peer, "%d %lf %lf %lf", &pages, &seconds, &figure, &peakKb)) < 3) {
      if (peer) pclose(peer);
      state.SkipWithError("the peer failed");
      return;
    }
    pclose(peer);
    state.SetIterationTime(seconds);
  }
  state.counters["pages"] = pages;
  state.counters[count] = figure;
  state.counters[std::string(count) + "_per_s"] =
      benchmark::Counter(figure, benchmark::Counter::kIsIterationInvariantRate);
  if (read == 4) state.counters["peak_MB"] = peakKb / 1024;
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace kuv::bench
