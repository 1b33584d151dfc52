// RtfToHtml over about 1 MB of rich text that LibreOffice Writer made
// (3600 paragraphs with bold, italic, colours, centred and right paragraphs,
// lists and "<&>", data/libreoffice_report_text.rtf.gz), beside a memchr pass
// over the same bytes as the floor. Both report bytes per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "reports/model/rtf_to_html.h"

namespace {

const std::string& Rtf() {
  static const std::string rtf = [] {
    gzFile file = gzopen(KUV_RTF_FIXTURE, "rb");
    if (!file) throw std::runtime_error("cannot open " KUV_RTF_FIXTURE);
    std::string bytes;
    char buffer[65536];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    gzclose(file);
    return bytes;
  }();
  return rtf;
}

void BM_RtfToHtml(benchmark::State& state) {
  const std::string& rtf = Rtf();
  size_t out = 0;
  for (auto _ : state) {
    const std::string html = kuv::RtfToHtml(rtf);
    out = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
  state.counters["html_bytes"] = double(out);
}
BENCHMARK(BM_RtfToHtml)->Unit(benchmark::kMillisecond);

// The floor: one memchr scan of the same bytes for a byte they never hold.
void BM_MemchrFloor(benchmark::State& state) {
  const std::string& rtf = Rtf();
  for (auto _ : state) {
    const void* found = std::memchr(rtf.data(), '\x01', rtf.size());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
