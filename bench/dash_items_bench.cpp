// Dashboard items: opening a data view against opening the bare query view
// it wraps (the same query text, prepared and reopened; neither asks a
// server), building an item's context conditions from ten linked items,
// and a stored 50-item dashboard read into a new dashboard and written back
// to text, beside libxml2 parsing and writing the same bytes alone.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/interleaved_ratio.h"
#include "bench/sample_program_folder.h"
#include "client/ui/buffered_win_control.h"
#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_processor.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_test_items.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "reports/query/md_sample_universe_for_tests.h"

namespace {

using kuv::Reports::TMDODashboard;
using kuv::Reports::TMDODashDataView;

const char* const kQuery = "select carteira.uf, carteira.nome, produto.categoria, sum(venda.valor)";

// The query's answer is not asked for: the view is told it arrived.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TLocalView : public TMDODashDataView {
 public:
  using TMDODashDataView::TMDODashDataView;
  void ExecuteQuery() override { RefreshDone(); }
};
#pragma GCC diagnostic pop

void Setup() {
  kuv::bench::SampleProgramFolder();
  kuv::Reports::Testing::StartReportUnits();
}

void BM_BareQueryViewOpen(benchmark::State& state) {
  Setup();
  kuv::MDModel::TSampleUniverse universe{kuv::bench::SampleUniverseFolder()};
  kuv::MDModel::TMDProcessor query;
  kuv::TkuvMDQueryView view;
  view.SetMDQuery(&query);
  query.SetUniverse(&universe);
  for (auto _ : state) {
    query.Clear();
    query.SetQueryText(kQuery);
    view.Prepare();
    view.ClearRows();
    view.Reopen();
    benchmark::DoNotOptimize(view.RecordCount());
  }
}
BENCHMARK(BM_BareQueryViewOpen)->Unit(benchmark::kMicrosecond);

void BM_DataViewOpen(benchmark::State& state) {
  Setup();
  kuv::MDModel::TSampleUniverse universe{kuv::bench::SampleUniverseFolder()};
  TMDODashboard dashboard;
  dashboard.SetUniverse(&universe);
  dashboard.AsyncQueries = false;
  dashboard.AutoRefresh = false;
  auto* view = dashboard.Own(std::make_unique<TLocalView>(&dashboard));
  view->SetParent(&dashboard);
  view->SetQueryText(kQuery);
  for (auto _ : state) {
    view->Open();
    benchmark::DoNotOptimize(view->QueryView().RecordCount());
  }
}
BENCHMARK(BM_DataViewOpen)->Unit(benchmark::kMicrosecond);

void BM_ContextConditionsOfTenLinks(benchmark::State& state) {
  using kuv::Reports::Testing::AddItem;
  using kuv::Reports::Testing::TTestContextItem;
  TMDODashboard dashboard;
  for (int i = 0; i < 10; ++i) {
    auto* source = AddItem<TTestContextItem>(dashboard, dashboard, "S" + std::to_string(i));
    source->AddSection({{"carteira.uf", kuv::Variant("SP")},
                        {"carteira.codigo", kuv::Variant(int32_t(i))},
                        {"venda.valor", kuv::Variant(10.5 * i)}});
  }
  auto* item = AddItem<TTestContextItem>(dashboard, dashboard, "X");
  item->SetOffersContext(false);
  for (int i = 0; i < 10; ++i) item->ContextLinks().push_back({"S" + std::to_string(i), {}});
  item->Conditions().AddCondition().SetAttribute("venda.situacao");
  for (auto _ : state) {
    kuv::MDModel::TMDConditionList list;
    benchmark::DoNotOptimize(item->BuildContextConditions(list));
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_ContextConditionsOfTenLinks)->Unit(benchmark::kMicrosecond);

// Parsing the bytes, reading them into a new dashboard (its items made by
// their factories), writing it into a new document and that to text.
size_t LoadSaveDashboard(const std::string& bytes) {
  kuv::MDModel::TxpObjModelEx xml;
  xml.LoadMemory(bytes);
  TMDODashboard dashboard;
  dashboard.LoadFromXML(xml.DocumentElement());
  return kuv::Reports::SaveToXMLText(dashboard, "mdo.dashboard").size();
}

// The same bytes parsed by libxml2 and written back to text, nothing more.
size_t ParseSerialiseWithLibxml(const std::string& bytes) {
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &text, &size);
  xmlFree(text);
  xmlFreeDoc(doc);
  return static_cast<size_t>(size);
}

std::string SampleBytes(const benchmark::State& state) {
  Setup();
  kuv::Reports::Testing::StartDashboardItemsOnce();
  return kuv::Reports::Testing::SampleDashboardXml(static_cast<int>(state.range(0)));
}

void BM_DashboardLoadSave(benchmark::State& state) {
  const std::string bytes = SampleBytes(state);
  for (auto _ : state) benchmark::DoNotOptimize(LoadSaveDashboard(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DashboardLoadSave)->Arg(50)->Unit(benchmark::kMillisecond);

// The same while a buffered window of the program is open. (The thread's
// screen-sized back buffer is taken by a control's first paint: neither
// run makes it.)
void BM_DashboardLoadSaveBesideAWindow(benchmark::State& state) {
  kuv::TBufferedWinControl window;
  BM_DashboardLoadSave(state);
}
BENCHMARK(BM_DashboardLoadSaveBesideAWindow)->Arg(50)->Unit(benchmark::kMillisecond);

// Loading and saving the dashboard against libxml2 alone over the same
// bytes, in turn: the ratio of their median thread CPU times.
void BM_DashboardLoadSaveAgainstLibxml(benchmark::State& state) {
  const std::string bytes = SampleBytes(state);
  kuv::bench::InterleavedRatio(
      state, [&] { return kuv::bench::CpuMsOf([&] { benchmark::DoNotOptimize(LoadSaveDashboard(bytes)); }); },
      [&] { return kuv::bench::CpuMsOf([&] { benchmark::DoNotOptimize(ParseSerialiseWithLibxml(bytes)); }); });
}
BENCHMARK(BM_DashboardLoadSaveAgainstLibxml)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
