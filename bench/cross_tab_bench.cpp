// Filling the record editor's cross-table: 50 sizes by 20 colours over
// 10,000 nested rows of one product (ten rows a cell), beside one walk over
// the same rows that builds the same key texts and nothing else. The fill
// adds the map of cells, the cell texts and the group's bookmarks; both run
// in one program so that the ratio holds under one load.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/grids/cross_tab_fixture_for_tests.h"

namespace kuv {
namespace {

constexpr int kRows = 10000, kSizes = 50, kColours = 20;

// One product in 50 sizes (the rows) by 20 colours (the columns), ten rows a cell.
std::vector<std::vector<Variant>> GradeRows() {
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i)
    rows.push_back({Variant(1), Variant("T" + std::to_string(i % kSizes)),
                    Variant("C" + std::to_string((i / kSizes) % kColours)), Variant(i % 9), Variant(1.5)});
  return rows;
}

struct TGradeEditor : test::TGradeEditor {
  TGradeEditor()
      : test::TGradeEditor({{"PRODUTO", 'N', 10, 4}, {"TAMANHO", 'A', 10, 2}, {"COR", 'A', 10, 1},
                            {"QUANTIDADE", 'N', 10, 3}, {"PRECO", 'N', 15, 5}},
                           GradeRows()) {}
};

void BM_FillCrossTab(benchmark::State& state) {
  TGradeEditor e;
  TCrossTab& matrix = e.Editor.CrossTab();
  if (!matrix.Grid() || matrix.Grid()->RowCount() != kSizes + 1 || matrix.Grid()->ColCount() != kColours + 2)
    return state.SkipWithError("the grade's matrix is not 50 x 20 (+ PRECO)");
  for (auto _ : state) matrix.Fill();
  state.counters["rows"] = kRows;
}

// The same walk over the nested rows, building each row's key text.
void BM_WalkBuildingKeys(benchmark::State& state) {
  TGradeEditor e;
  TkuvRecordView& grade = e.Editor.RecordView();
  std::vector<TField*> keys;
  for (const char* name : {"PRODUTO", "TAMANHO", "COR"}) keys.push_back(&grade.FieldByName(name));
  for (auto _ : state) {
    grade.DisableControls();
    std::string key;
    for (grade.First(); !grade.Eof(); grade.Next()) {
      key.clear();
      for (TField* field : keys) key += field->AsString() + "|";
      benchmark::DoNotOptimize(key.data());
    }
    grade.First();
    grade.EnableControls();
  }
  state.counters["rows"] = kRows;
}

BENCHMARK(BM_WalkBuildingKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCrossTab)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
