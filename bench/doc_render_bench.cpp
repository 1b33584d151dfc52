// The document renderer's layout speed: pages per second of layout alone,
// PAGES / (TOTAL_MS - QUERY_MS), with the page store on, for the sample
// report "texto_longo" (a long text flow) and for a flow of 10,000 records
// answered in process. Five runs each; min and median. Beside them,
// ReportLab lays the same paragraphs out as a python3 child process that
// times only its layout loop (skipped with a note without the module).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/reportlab_peer.h"
#include "bench/sample_program_folder.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/os/files.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_doc_renderer.h"
#include "server/common/recordset/recordset.h"

namespace {

using namespace kuv;
using namespace kuv::Reports;

constexpr int32_t kRecords = 10000;

// Every query answered with kRecords rows (one without dimensions).
void AnswerRecords(TMDPageSubDataSet& dataSet) {
  MDModel::TMDProcessor& query = *dataSet.MDQuery();
  bool dimensions = false;
  for (MDModel::TMDQueryMember* member : query.Members) dimensions |= !member->IsFact();
  TkuvRecordset& rows = *dataSet.GetResultRecordset();
  for (int32_t r = 0; r < (dimensions ? kRecords : 1); ++r) {
    rows.Append();
    for (MDModel::TMDQueryMember* member : query.Members) {
      const int32_t field = member->RunningKind == 0 ? rows.FieldIndex(member->ColumnName) : -1;
      if (field < 0) continue;
      const bool text = rows.FieldDef(field).DataType() == 'A';
      rows.SetValueByIndex(field, text ? Variant("Cliente " + std::to_string(r)) : Variant(double(r)));
    }
    rows.PostNew();
  }
}

const std::string kFlowReport =
    "<definition><report guid=\"{B}\" universe=\"quillomar.mdu\"><page maxpages=\"100000\"><headers/><bodytable>"
    "<tr height=\"100\"><td width=\"100\"><flow><items>"
    "<item expression=\"carteira.nome\" exprtype=\"0\" caption=\"Cliente\"/>"
    "<item expression=\"faturamento\" exprtype=\"1\" caption=\"Faturamento\"/>"
    "</items></flow></td></tr></bodytable></page></report></definition>";

// One run: pages and the layout's milliseconds.
std::pair<int32_t, uint32_t> RenderOnce(const std::string& definition) {
  MDModel::TSampleUniverse universe{bench::SampleUniverseFolder()};
  TMDPagesLayout document;
  document.SetUniverse(&universe);
  TMemoryStream stream(definition);
  document.LoadFromStream(stream);
  TMDDocRenderer renderer(&document);
  renderer.PageDataSet().Runner = AnswerRecords;
  renderer.SetStorePages(true);
  renderer.BuildPages();
  return {renderer.GetPreview()->PageCount(), renderer.TotalTime - renderer.QueryTime};
}

void Layout(benchmark::State& state, const std::string& definition) {
  Testing::StartReportUnits();
  int32_t pages = 0;
  for (auto _ : state) {
    auto [count, ms] = RenderOnce(definition);
    pages = count;
    state.SetIterationTime(std::max(ms, 1u) / 1000.0);
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextoLongo(benchmark::State& state) { Layout(state, ReadFileBytes(SAMPLE_REPORTS "/texto_longo.xml")); }
void BM_Flow10000Records(benchmark::State& state) { Layout(state, kFlowReport); }

// The long report's paragraph text, written for the peer.
std::pair<std::string, int32_t> LongParagraph() {
  const std::string xml = ReadFileBytes(SAMPLE_REPORTS "/texto_longo.xml");
  const size_t start = xml.find("\\ansi ") + 6;
  const size_t end = xml.find("\\par ", start);
  int32_t count = 0;
  for (size_t at = xml.find("\\par ", start); at != std::string::npos; at = xml.find("\\par ", at + 1)) ++count;
  return {xml.substr(start, end - start), count};
}

void BM_ReportLabPeer(benchmark::State& state) {
  auto [text, count] = LongParagraph();
  const std::string file = "/tmp/kuv-bench-paragraph.txt";
  std::ofstream(file, std::ios::binary) << text;
  bench::RunReportLabPeer(state, PEER_SCRIPT, file + " " + std::to_string(count), "words");
  state.counters["words_per_page"] = state.counters["words"] / std::max(double(state.counters["pages"]), 1.0);
}

void Runs(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TextoLongo)->Apply(Runs);
BENCHMARK(BM_Flow10000Records)->Apply(Runs);
BENCHMARK(BM_ReportLabPeer)->Apply(Runs);

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 1);
  kuv::bench::SampleProgramFolder();
  setenv("KUV_REGISTRY_FILE", "/nonexistent/kuv-bench-registry", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
