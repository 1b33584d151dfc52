#pragma once
// The python3 that has a module a benchmark's peer needs: the one on the
// path, else Debian's; empty when neither has it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string PeerPython(const std::string& module) {
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import " + module + "' 2>/dev/null").c_str()) == 0) return python;
  return {};
}

// Runs a peer that prints the seconds its own timed work took, once per
// iteration, and reports them as the iteration's manual time.
inline void RunTimedPeer(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    FILE* peer = popen(command.c_str(), "r");
    double seconds = 0;
    const bool read = peer && std::fscanf(peer, "%lf", &seconds) == 1;
    if (peer) pclose(peer);
    if (!read) return state.SkipWithError("the peer failed");
    state.SetIterationTime(seconds);
  }
}
