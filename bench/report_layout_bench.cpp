// The report designer's layout work: arranging a column flow of 500 data
// items in 10 groups, and laying out a body table of 20 rows of 5 cells
// nested three deep. Text is measured on the thread's own measuring
// context, as report threads do.
#include <benchmark/benchmark.h>

#include <memory>

#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {
namespace {

const int32_t kTypes[] = {ftString, ftInteger, ftFloat, ftCurrency, ftDate, ftMemo};

void ArrangeFlowItems(benchmark::State& state) {
  auto* flow = new TMDColumnFlowLayout;
  const IntfPtr<IMDDataArea> hold(static_cast<IMDDataArea*>(flow));
  flow->SetBounds(0, 0, 800, 2000);
  for (int g = 0; g < 10; ++g) {
    TMDGroupDataItem* group = flow->Groups().AddNew();
    group->Caption = "Grupo " + std::to_string(g);
    for (int i = 0; i < 50; ++i) {
      auto& item = static_cast<TMDColumnFlowLayoutItem&>(*flow->Items().AddNew());
      item.SetCaption("Campo " + std::to_string(g * 50 + i));
      TExprInfo info;
      info.DataType = kTypes[i % 6];
      info.Size = 10 + i % 30;
      item.SetExprInfo(info);
      item.SetLineBreakAfter(i % 7 == 0);
      item.SetGroup(group);
    }
  }
  for (auto _ : state) {
    TRect rect{0, 0, 800, 2000};
    flow->ArrangeItems(nullptr, rect);
    benchmark::DoNotOptimize(rect.Bottom);
  }
}
BENCHMARK(ArrangeFlowItems)->Unit(benchmark::kMicrosecond);

void FillTable(IMDBodyTable& table, int depth) {
  if (depth == 0) return;
  FillTable(*table.GetRow(0)->GetCol(0)->CreateNestedTable(5, 20), depth - 1);
}

void LayoutNestedBodyTable(benchmark::State& state) {
  TMDPageLayout page;
  TMDBodyTable& body = page.BodyTable();
  body.SetRowCount(0);
  for (int r = 0; r < 20; ++r) body.AppendRowOfCells(5);
  FillTable(body, 2);  // three tables deep with the page's own
  for (auto _ : state) benchmark::DoNotOptimize(LayoutBodyTable(body, {0, 0, 1000, 0}, true));
}
BENCHMARK(LayoutNestedBodyTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kuv::Reports
BENCHMARK_MAIN();
