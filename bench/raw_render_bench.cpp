// The spreadsheet renderer's output speed: a list table of 100,000 records
// by 10 columns (three texts, three integers, three floats and a date)
// written through the table sheet, the spreadsheet writer and the zlib
// stream at the default level, beside zlib deflating the same document
// text alone from memory (its peer, same run). Target: within 1.5 times
// the peer. The records are built once, outside the timing.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_fixture_once.h"
#include "bench/sample_program_folder.h"
#include "platform/data/data_set.h"
#include "platform/values/date_time.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"
#include "reports/rendering/raw/md_raw_table_sheet.h"
#include "server/common/streams/zlib_streams.h"

namespace {

using namespace kuv;
using namespace kuv::Reports;

constexpr int32_t kRecords = 100000;
constexpr int32_t kColumns = 10;

// What every run shares: the table and its records.
struct TSheetInput {
  TSheetInput() {
    Testing::StartReportUnits();
    document.SetUniverse(&universe);
    std::string cols;
    for (int32_t c = 0; c < kColumns; ++c) cols += Testing::Dim("carteira.nome", "caption=\"Coluna " + std::to_string(c) + "\"");
    TMemoryStream stream(Testing::Report({Testing::Table(cols, "")}));
    document.LoadFromStream(stream);
    table = dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(0)->GetObject());
    const Testing::TFieldColumn columns[kColumns] = {{"T0", 'A', 40, 0}, {"T1", 'A', 40, 0}, {"T2", 'A', 40, 0},
                                                 {"I0", 'N', 9, 0},  {"I1", 'N', 9, 0},  {"I2", 'N', 9, 0},
                                                 {"F0", 'N', 15, 2}, {"F1", 'N', 15, 2}, {"F2", 'N', 15, 2},
                                                 {"D0", 'D', 10, 0}};
    for (int32_t c = 0; c < kColumns; ++c) table->GetAreaList(acCols).GetTableItem(c)->ResultFieldName = columns[c].Name;
    std::vector<std::vector<Variant>> rows;
    rows.reserve(kRecords);
    for (int32_t r = 0; r < kRecords; ++r)
      rows.push_back({Variant("Cliente " + std::to_string(r)), Variant(std::string("S\xE3o Paulo")), Variant(std::string("SP")),
                      Variant(r), Variant(r % 97), Variant(1000000 + r), Variant(r * 1.25), Variant(r / 3.0),
                      Variant(-r * 0.5), Variant::FromDate(45000 + r % 365)});
    view = Testing::MakeView(Testing::MakeRecordset(
        {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], columns[8], columns[9]}, rows));
  }
  // The table's worksheet into out.
  void Write(TStream& out) {
    TMDRawSheetWriter writer(out, "kuvreports");
    writer.WriteHead();
    view->First();
    std::unique_ptr<TMDRawTableSheet> sheet = TMDRawTableSheet::Create(*table, *view);
    writer.BeginTable(sheet->ColumnCount(), sheet->RowCount(view->RecordCount()));
    sheet->WriteHeader(writer);
    for (; !view->Eof(); view->Next()) sheet->WriteRecord(writer);
    writer.EndTable();
    writer.Finish();
  }

  MDModel::TSampleUniverse universe{bench::SampleUniverseFolder()};
  TMDPagesLayout document;
  TMDTableLayout* table = nullptr;
  std::unique_ptr<TkuvMethodView> view;
};

kuv::bench::TFixtureOnce<TSheetInput> gInput;
TSheetInput& Input() { return gInput.Get(); }

void BM_RawSheet100000x10(benchmark::State& state) {
  TSheetInput& input = Input();
  int64_t compressed = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TZCompressionStream zlib(out, Z_DEFAULT_COMPRESSION);
    input.Write(zlib);
    zlib.Finish();
    compressed = out.GetSize();
  }
  state.counters["compressed_MB"] = double(compressed) / 1e6;
}

// The peer: the same text, already in memory, deflated alone.
void BM_DeflateSameText(benchmark::State& state) {
  TMemoryStream plain;
  Input().Write(plain);
  const std::string text = plain.ToString();
  int64_t compressed = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TZCompressionStream zlib(out, Z_DEFAULT_COMPRESSION);
    zlib.WriteBuffer(text.data(), int64_t(text.size()));
    zlib.Finish();
    compressed = out.GetSize();
  }
  state.counters["text_MB"] = double(text.size()) / 1e6;
  state.counters["compressed_MB"] = double(compressed) / 1e6;
}

void Runs(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_RawSheet100000x10)->Apply(Runs);
BENCHMARK(BM_DeflateSameText)->Apply(Runs);

}  // namespace

int main(int argc, char** argv) {
  kuv::bench::SampleProgramFolder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gInput.End();  // before the statics its window uses
  return 0;
}
