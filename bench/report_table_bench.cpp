// The designer grid of a cross table: laying out a table of 40 columns by
// 40 rows (20 cols items, 18 rows items, 10 measures across, totals both
// ways) and asking every cell what it is, as painting and sizing do.
#include <benchmark/benchmark.h>

#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {
namespace {

void LayOutCrossTable(benchmark::State& state) {
  auto* table = new TMDTableLayout;
  const IntfPtr<IMDDataArea> hold(static_cast<IMDDataArea*>(table));
  table->SetMeasuresAxe(maCols);
  const std::pair<int32_t, int32_t> areas[] = {{acCols, 20}, {acRows, 18}, {acData, 10}};
  for (const auto& [code, count] : areas)
    for (int32_t i = 0; i < count; ++i) table->AddItem("vendas.campo" + std::to_string(i), "", code, -1);
  table->UpdateLayout();
  if (table->ColCount() != 40 || table->RowCount() != 40) state.SkipWithError("not a 40 x 40 grid");
  for (auto _ : state) {
    table->UpdateLayout();
    int32_t parts = 0;
    for (int32_t row = 0; row < table->RowCount(); ++row)
      for (int32_t col = 0; col < table->ColCount(); ++col) parts += table->GetCellInfo(col, row, 0).Part;
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(LayOutCrossTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kuv::Reports
BENCHMARK_MAIN();
