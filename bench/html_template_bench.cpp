// 10,000 pages of a template of 20 macros made from a rendered result,
// beside the kuvhost query that feeds them: the same 10,000 rows of 20
// columns selected from the sample database into a recordset file. The
// pages are read from that very file (as the rendered result carries it)
// and built one by one; the target is under a tenth of the query.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "dimmod/md_model_test_util.h"
#include "platform/os/files.h"
#include "reports/rendering/template/md_html_document.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 20;
const char* const kSource[] = {"VENDA", "DATA", "CLIENTE", "PRODUTO", "QUANTIDADE", "VALOR", "SITUACAO"};

std::string Column(int i) { return (i < 9 ? "F0" : "F") + std::to_string(i + 1); }

std::string Select() {
  std::string select = "select first " + std::to_string(kRows) + " ";
  for (int i = 0; i < kColumns; ++i) select += std::string(i ? ", " : "") + kSource[i % 7] + " as " + Column(i);
  return select + " from VENDA";
}

struct Fixture {
  std::string folder;
  std::string result;  // the rendered result: template, then the query's rows
  Fixture() {
    char tmpl[] = "/tmp/kuv-templatebench-XXXXXX";
    folder = mkdtemp(tmpl);
    kuv::WriteFileAtomic(folder + "/kuvserver.ini",
                         "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(kRows) + "\r\n");
    Run(QueryCommand());  // creates the database, then answers the rows
    kuv::MDModel::TTestUniverse universe;
    kuv::Reports::TMDHtmlLayout layout;
    layout.SetUniverse(&universe);
    std::string text = "<html><body><table>";
    for (int i = 0; i < kColumns; ++i) text += "<tr><td>" + Column(i) + "</td><td>{$" + Column(i) + "}</td></tr>";
    layout.SetText(text + "</table></body></html>");
    const std::string xml = layout.SaveToBytes();
    const auto length = static_cast<int32_t>(xml.size());
    result = std::string(reinterpret_cast<const char*>(&length), 4) + xml + kuv::ReadFileBytes(folder + "/rows.rs");
  }
  std::string QueryCommand() const {
    return "KUV_PROGRAM_PATH=" + folder + "/kuvhost FIREBIRD_LOCK=" + folder + "/firebird/lock FIREBIRD_TMP=" +
           folder + "/firebird/tmp " + KUVHOST_PATH + " script QUILLOMAR \"" + Select() + "\" --out " + folder +
           "/rows.rs > /dev/null";
  }
  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_KuvhostQueryOfThePages(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string command = f.QueryCommand();
  for (auto _ : state) Fixture::Run(command);
  state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KuvhostQueryOfThePages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_TemplatePages(benchmark::State& state) {
  Fixture& f = TheFixture();
  int64_t bytes = 0;
  for (auto _ : state) {
    kuv::MDModel::TTestUniverse universe;
    kuv::Reports::TMDHtmlLayout layout;
    layout.SetUniverse(&universe);
    kuv::Reports::TMDHtmlDocument pages(&layout, nullptr);
    kuv::TMemoryStream stream(f.result);
    pages.LoadFromStream(stream);
    int count = 0;
    for (pages.First(); !pages.Eof(); pages.Next()) {
      bytes += static_cast<int64_t>(pages.PageText().size());
      ++count;
    }
    if (count != kRows) std::abort();
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["pages/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TemplatePages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
