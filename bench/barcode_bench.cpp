// ComposeBarcode of a five-element layout (product, colour, pattern, size by
// index, lot): the target is at least 1,000,000 barcodes per second.
#include <benchmark/benchmark.h>

#include "reports/barcode/product_barcode.h"

namespace {

void BM_ComposeFiveElementBarcode(benchmark::State& state) {
  const kuv::TFormatoCodBarras format{"P06C03E02T02L04", 6, true, false};
  const kuv::TProdutoCodBarras product{"12345", "7", "1", "3", "88"};
  for (auto _ : state) benchmark::DoNotOptimize(kuv::ComposeBarcode(format, product, " "));
  state.counters["barcodes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeFiveElementBarcode);

}  // namespace

BENCHMARK_MAIN();
