// The sales-by-state table report ("vendas_por_uf": two break levels, their
// totals, a progress bar and a sparkline per row) rendered through kuvhost
// over 20,000 sample sales with the page store on:
//   BM_VendasPorUfLayout   layout pages/s and rows/s over TOTAL_MS - QUERY_MS
//                          of the run, 5 runs (min, median); peak_MB is the
//                          host's peak resident memory (/usr/bin/time -v)
//   BM_VendasPorUfMemory   the host's peak at 2,000 and at 20,000 sales; the
//                          growth against 16 MB + 100 bytes per data cell
//                          added (within_budget 1 when under it)
//   BM_ReportLabPeer       ReportLab lays out the same rows (exported once
//                          through kuvhost) as a python3 child that times
//                          only its layout loop: one Table per customer with
//                          its header, data and total rows (skipped with a
//                          note without python3-reportlab)
//   BM_VendasPdf/N         the report without its progress bar and sparkline
//                          columns written as PDF over N sales: pages/s over
//                          TOTAL_MS - QUERY_MS (layout and PDF), 3 runs;
//                          peak_MB the host's peak resident memory
//   BM_ReportLabPdf/N      ReportLab's SimpleDocTemplate building the same
//                          tables into a PDF in memory (A4, 10 mm margins);
//                          peak_MB the python3 child's peak
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_program_folders.h"
#include "bench/reportlab_peer.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/recordset/recordset.h"

namespace {

using namespace kuv;

constexpr int32_t kSales = 20000;
constexpr int32_t kFewerSales = 2000;
constexpr int32_t kMoreSales = 45000;
// Per data row: date, product, quantity, value, progress bar, sparkline.
constexpr int32_t kCellsPerRow = 6;

const std::string kSold =
    " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = v.PRODUTO"
    " where v.SITUACAO <> 'Cancelada' group by c.UF, c.NOME, v.DATA, p.NOME";

// The report without its progress bar and sparkline columns: a plain table
// with its breaks and totals, the table the PDF peer builds.
std::string TableOnly(std::string definition) {
  for (const char* kind : {"classname=\"progress\"", "classname=\"sparkline\""}) {
    const size_t mark = definition.find(kind);
    if (mark == std::string::npos) throw Exception(std::string("no column ") + kind);
    const size_t start = definition.rfind("<item", mark);
    const size_t end = definition.find("</item>", mark) + std::string_view("</item>").size();
    definition.erase(start, end - start);
  }
  return definition;
}

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

struct TRenderRun {
  int32_t Pages = 0;
  int32_t LayoutMs = 0;  // TOTAL_MS - QUERY_MS: the layout, and for PDF the writing
  int64_t PeakKb = 0;
};

// A program folder with that many sample sales, the system library's
// interface library and schema, the sample universe and the report.
class TSalesHost {
 public:
  explicit TSalesHost(int32_t sales) {
    bench::WriteSalesReportProgramFolder(Programs(), path_, sales);
    // The PDF rows' table alone: the report without its picture columns.
    WriteFileAtomic(path_ + "/reports/vendas_tabela.xml", TableOnly(ReadFileBytes(path_ + "/reports/vendas_por_uf.xml")));
    // Creates the database, so that no run below pays for it.
    Rows = ScriptRows("select count(*) from (select c.UF" + kSold + ")")->GetValueByIndex(0).ToInt();
  }

  // One run of a report by a rendertest method under /usr/bin/time -v.
  TRenderRun Render(const std::string& method = "gmprint", const std::string& name = "vendas_por_uf") {
    const std::string rows = path_ + "/run.rs", report = path_ + "/time.txt";
    Run("/usr/bin/time -v -o " + report + " " + KUVHOST_PATH + " --lib " + KUVSYSTEM_PATH + " --lib " +
        RENDERTEST_PATH + " call rendertest." + method + " REPORT=" + name + " --out " + rows);
    std::unique_ptr<TkuvRecordset> result = Load(rows);
    return {result->GetValue("PAGES").ToInt(),
            result->GetValue("TOTAL_MS").ToInt() - result->GetValue("QUERY_MS").ToInt(), PeakKb(report)};
  }

  // The report's rows as kuvhost script prints them, for the peer.
  std::string ExportRows() {
    const std::string file = path_ + "/rows.txt";
    Run(std::string(KUVHOST_PATH) + " script QUILLOMAR \"select c.UF, c.NOME, v.DATA, p.NOME, sum(v.QUANTIDADE), " +
        "sum(v.VALOR)" + kSold + " order by 1, 2, 3, 4\" > " + file);
    return file;
  }

  int64_t Rows = 0;

 private:
  void Run(const std::string& command) {
    const std::string line = "KUV_PROGRAM_PATH=" + path_ + "/kuvhost KUV_REGISTRY_FILE=" + path_ +
                             "/registry FONTCONFIG_FILE=" + KUV_FONTS_CONF + " " + command;
    if (std::system(line.c_str()) != 0) throw Exception("failed: " + command);
  }
  std::unique_ptr<TkuvRecordset> ScriptRows(const std::string& select) {
    const std::string file = path_ + "/script.rs";
    Run(std::string(KUVHOST_PATH) + " script QUILLOMAR \"" + select + "\" --out " + file);
    return Load(file);
  }
  static std::unique_ptr<TkuvRecordset> Load(const std::string& file) {
    auto rows = std::make_unique<TkuvRecordset>();
    TMemoryStream bytes(ReadFileBytes(file));
    rows->LoadFromStream(bytes, true);
    rows->First();
    return rows;
  }
  // Maximum resident set size (KB) from the report of /usr/bin/time -v.
  static int64_t PeakKb(const std::string& report) {
    std::ifstream in(report);
    const std::string key = "Maximum resident set size (kbytes): ";
    for (std::string line; std::getline(in, line);)
      if (size_t at = line.find(key); at != std::string::npos) return std::stoll(line.substr(at + key.size()));
    return 0;
  }

  ScratchFolder scratch_;
  const std::string path_ = scratch_.Path();
};

TSalesHost& Host(int32_t sales) {
  static std::map<int32_t, std::unique_ptr<TSalesHost>> hosts;
  std::unique_ptr<TSalesHost>& host = hosts[sales];
  if (!host) host = std::make_unique<TSalesHost>(sales);
  return *host;
}

// Renders the report by that method over that many sales, each run's
// layout (and writing) time as the iteration's. Pages and rows per second
// both: a peer may lay the same rows on fewer, denser pages, and rows/s is
// then the figure of equal work.
void RenderRuns(benchmark::State& state, int32_t sales, const std::string& method, const std::string& report) {
  TSalesHost& host = Host(sales);
  TRenderRun run;
  for (auto _ : state) {
    run = host.Render(method, report);
    state.SetIterationTime(std::max(run.LayoutMs, 1) / 1000.0);
  }
  state.counters["pages"] = run.Pages;
  state.counters["rows"] = double(host.Rows);
  state.counters["pages_per_s"] = benchmark::Counter(run.Pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["rows_per_s"] = benchmark::Counter(double(host.Rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = run.PeakKb / 1024.0;
}

void BM_VendasPorUfLayout(benchmark::State& state) { RenderRuns(state, kSales, "gmprint", "vendas_por_uf"); }

void BM_VendasPorUfMemory(benchmark::State& state) {
  TRenderRun fewer, more;
  for (auto _ : state) {
    fewer = Host(kFewerSales).Render();
    more = Host(kSales).Render();
  }
  const double addedCells = double(Host(kSales).Rows - Host(kFewerSales).Rows) * kCellsPerRow;
  const double growth = double(more.PeakKb - fewer.PeakKb) * 1024;
  state.counters["peak_2000_MB"] = fewer.PeakKb / 1024.0;
  state.counters["peak_20000_MB"] = more.PeakKb / 1024.0;
  state.counters["added_cells"] = addedCells;
  state.counters["growth_per_cell_B"] = growth / std::max(addedCells, 1.0);
  state.counters["within_budget"] = growth < 16.0 * 1024 * 1024 + 100 * addedCells;
}

void BM_ReportLabPeer(benchmark::State& state) {
  bench::RunReportLabPeer(state, PEER_SCRIPT, Host(kSales).ExportRows(), "rows");
}

void BM_VendasPdf(benchmark::State& state) { RenderRuns(state, int32_t(state.range(0)), "pdf", "vendas_tabela"); }

void BM_ReportLabPdf(benchmark::State& state) {
  bench::RunReportLabPeer(state, PDF_PEER_SCRIPT, Host(int32_t(state.range(0))).ExportRows(), "rows");
}

void Runs(benchmark::internal::Benchmark* b, int repetitions) {
  b->UseManualTime()->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->Unit(benchmark::kMillisecond);
}

void FiveRuns(benchmark::internal::Benchmark* b) { Runs(b, 5); }
// The PDF rows take seconds a run.
void PdfRuns(benchmark::internal::Benchmark* b) { Runs(b->Arg(kSales)->Arg(kMoreSales), 3); }

BENCHMARK(BM_VendasPorUfLayout)->Apply(FiveRuns);
BENCHMARK(BM_VendasPorUfMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportLabPeer)->Apply(FiveRuns);
BENCHMARK(BM_VendasPdf)->Apply(PdfRuns);
BENCHMARK(BM_ReportLabPdf)->Apply(PdfRuns);

}  // namespace

BENCHMARK_MAIN();
