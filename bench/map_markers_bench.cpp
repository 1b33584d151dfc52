// MarkersText over 100,000 places against python's json.dumps of the same
// marker lists (a python3 child process, timed inside itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/python_peer.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/map/map_data.h"

namespace kuv::Reports {
namespace {

constexpr int kPlaces = 100000;

// The places the peer script makes too: same cities, positions and values.
const TMapData& Places() {
  static const TMapData data = [] {
    const std::string cities[] = {std::string("São Paulo"_w), "Rio de Janeiro", "Recife", "Pau d'Alho",
                                  std::string("Belém"_w),      "Curitiba",       "Manaus", std::string("Maceió"_w)};
    TMapData made;
    for (int i = 0; i < kPlaces; ++i) {
      TMapPlace& place = made.Places.Add();
      place.AddressParts[2] = cities[i % std::size(cities)];
      place.AddressParts[3] = "SP";
      place.AddressParts[4] = "Brasil";
      place.SetLatitude(FloatToStr(-(i % 3000) / 100.0));
      place.SetLongitude(FloatToStr(-35.0 - (i % 2000) / 100.0));
      TMapPlaceInfo& info = place.Infos.Add();
      info.Caption = "Vendas";
      info.Value = std::to_string(i % 997);
    }
    return made;
  }();
  return data;
}

void BM_MarkersText100k(benchmark::State& state) {
  const TMapData& data = Places();
  for (auto _ : state) benchmark::DoNotOptimize(data.MarkersText());
}

void BM_PythonJsonDumps100k(benchmark::State& state) {
  const std::string python = PeerPython("json");
  if (python.empty()) {
    state.SkipWithError("python3 is not installed: no peer figures");
    return;
  }
  const std::string command = python + " " + PEER_SCRIPT + " " + std::to_string(kPlaces);
  RunTimedPeer(state, command);
}

void Runs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_MarkersText100k)->Apply(Runs)->Iterations(5);
BENCHMARK(BM_PythonJsonDumps100k)->Apply(Runs)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace kuv::Reports

BENCHMARK_MAIN();
