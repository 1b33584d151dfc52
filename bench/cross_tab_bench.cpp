// Filling the record editor's cross-table: 50 sizes by 20 colours over
// 10,000 nested rows of one product (ten rows a cell), beside one walk over
// the same rows that builds the same key texts and nothing else. The fill
// adds the map of cells, the cell texts and the group's bookmarks; both run
// in one program so that the ratio holds under one load.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/grids/record_editor.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

constexpr int kRows = 10000, kSizes = 50, kColours = 20;

// The record types the benchmark knows: a grade (PRODUTO groups, TAMANHO
// rows, COR columns, QUANTIDADE the cell, PRECO a value), the quote holding
// it, and the simple list's rows.
class TGradeInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    auto add = [&](const char* name, char type, uint16_t size, uint8_t role) {
      TKUVSymbolDef& def = defs.AddSymbol(name);
      def.SetDataType(type);
      def.SetSize(size);
      def.CubeRole = role;
      def.Flags = 0x01;
      def.Order = static_cast<uint16_t>(defs.Count());
      return &def;
    };
    if (AnsiSameText(fullName, "bench.Grade")) {
      defs.SetDefName("bench.Grade");
      add("PRODUTO", 'N', 10, 4);
      add("TAMANHO", 'A', 10, 2);
      add("COR", 'A', 10, 1);
      add("QUANTIDADE", 'N', 10, 3);
      add("PRECO", 'N', 15, 5);
    } else if (AnsiSameText(fullName, "bench.Orcamento")) {
      defs.SetDefName("bench.Orcamento");
      add("ORCAMENTO", 'N', 10, 0);
      add("GRADE", 'R', 0, 0)->SetTypeName("bench.Grade");
    } else if (AnsiSameText(fullName, "kuvsystem.internaltypes.simple_list")) {
      defs.SetDefName("kuvsystem.internaltypes.simple_list");
      add("KEY", 'A', 60, 0);
      add("VALUE", 'A', 60, 0);
    } else {
      throw Exception("Interface " + std::string(fullName) + " not found");
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

std::string SavedGrade() {
  TkuvRecordset grade;
  grade.SetDefinitionName("bench.Grade");
  for (int i = 0; i < kRows; ++i)
    grade.AppendValues(std::vector<Variant>{Variant(1), Variant("T" + std::to_string(i % kSizes)),
                                            Variant("C" + std::to_string((i / kSizes) % kColours)), Variant(i % 9),
                                            Variant(1.5)});
  return grade.GetAsString();
}

// The editor over one quote's grade.
struct TGradeEditor {
  TGradeInterfaces interfaces;
  TKUVInterfaceDefsSource* previous = SetInterfaceDefsSource(&interfaces);
  TkuvMethodView quotes;
  TDataSource source;
  TWinControl form;
  TRecordEditor editor;
  TGradeEditor() {
    auto rs = test::Table({{"ORCAMENTO", 'N'}, {"GRADE", 'R'}}, {{Variant(1), Variant(SavedGrade())}});
    rs->FieldDef(1).SetTypeName("bench.Grade");
    quotes.SetClientRecordset(rs.release());
    quotes.Open();
    source.SetDataSet(&quotes);
    form.SetBounds(0, 0, 1200, 600);
    editor.SetParent(&form);
    editor.SetDataSource(&source);
    editor.SetFieldName("GRADE");
  }
  ~TGradeEditor() { SetInterfaceDefsSource(previous); }
};

void BM_FillCrossTab(benchmark::State& state) {
  TGradeEditor e;
  TCrossTab& matrix = e.editor.CrossTab();
  if (!matrix.Grid() || matrix.Grid()->RowCount() != kSizes + 1 || matrix.Grid()->ColCount() != kColours + 2)
    return state.SkipWithError("the grade's matrix is not 50 x 20 (+ PRECO)");
  for (auto _ : state) matrix.Fill();
  state.counters["rows"] = kRows;
}

// The same walk over the nested rows, building each row's key text.
void BM_WalkBuildingKeys(benchmark::State& state) {
  TGradeEditor e;
  TkuvRecordView& grade = e.editor.RecordView();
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
