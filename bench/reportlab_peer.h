#pragma once
// The ReportLab peers of the layout benchmarks: a python3 child process
// that times only its layout loop and prints "pages seconds count".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/python_peer.h"

namespace kuv::bench {

// Runs "python3 SCRIPT ARGUMENTS" once per iteration, its own seconds as
// the iteration's time; sets the counters pages, pages_per_s and, named
// by count, the last figure it printed. A skip with a note without the module.
inline void RunReportLabPeer(benchmark::State& state, const std::string& script, const std::string& arguments,
                             const char* count) {
  const std::string python = PeerPython("reportlab");
  if (python.empty()) {
    state.SkipWithError("python3-reportlab is not installed: no peer figures");
    return;
  }
  const std::string command = python + " " + script + " " + arguments;
  int pages = 0;
  double figure = 0;
  for (auto _ : state) {
    FILE* peer = popen(command.c_str(), "r");
    double seconds = 0;
    if (!peer || std::fscanf(peer, "%d %lf %lf", &pages, &seconds, &figure) != 3) {
      if (peer) pclose(peer);
      state.SkipWithError("the peer failed");
      return;
    }
    pclose(peer);
    state.SetIterationTime(seconds);
  }
  state.counters["pages"] = pages;
  state.counters[count] = figure;
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace kuv::bench
