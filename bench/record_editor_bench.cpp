// The record editor's binding over 1,000 nested rows of 8 fields against a
// plain extended grid bound to the same record view; and the parameter
// dialog over 300 parameters against the method frame's own build over
// the same parameters. Each pair runs in one program, so that their ratio
// holds under one load.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/grids/record_editor.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodinput/method_input.h"
#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

constexpr int kRows = 1000, kItemFields = 8, kParams = 300;
constexpr const char* kItemType = "bench.Item";

// The one description of an item's fields, used both for the nested rows and for the answer of
// TItemInterfaces, so that the two agree. Even fields are 'A' and odd ones 'N'; the values put in
// by Master follow the same rule.
void ItemDefs(TKUVSymbolDefs& defs) {
  for (int f = 0; f < kItemFields; ++f) {
    TKUVSymbolDef& def = defs.AddSymbol("CAMPO_" + std::to_string(f));
    def.SetDataType(f % 2 ? 'N' : 'A');
    def.SetSize(12);
    def.Flags = kSymbolVisible;
    def.Order = static_cast<uint16_t>(f);
  }
}

// Knows the item type.
class TItemInterfaces : public TKUVInterfaceDefsSource {
 public:
  // Puts itself in as the interface source and remembers the one it replaced, which the destructor
  // puts back. Several of these must therefore end in the reverse order of their making.
  TItemInterfaces() : previous_(SetInterfaceDefsSource(this)) {}
  ~TItemInterfaces() override { SetInterfaceDefsSource(previous_); }
  // Answers any name with the same eight fields, under the name asked for. The definitions live
  // only for the length of the call, so copy must take what it needs before it returns.
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(std::string(fullName));
    ItemDefs(defs);
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }

 private:
  TKUVInterfaceDefsSource* previous_;
};

// One master row whose field ITENS holds the 1,000 rows.
std::unique_ptr<TkuvRecordset> Master() {
  TkuvRecordset items;
  auto itemDefs = std::make_unique<TKUVSymbolDefs>();
  itemDefs->SetDefName(kItemType);
  ItemDefs(*itemDefs);
  items.SetFieldDefs(std::move(itemDefs));
  for (int r = 0; r < kRows; ++r) {
    std::vector<Variant> row;
    // Row 7, for example, holds "texto 7" in CAMPO_0 and 7 x 3 = 21 in CAMPO_3.
    for (int f = 0; f < kItemFields; ++f)
      row.push_back(f % 2 ? Variant(r * f) : Variant("texto " + std::to_string(r)));
    items.AppendValues(row);
  }
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->AddSymbol("PEDIDO").SetDataType('N');
  TKUVSymbolDef& nested = defs->AddSymbol("ITENS");
  nested.SetDataType('R');
  // Names the type of the nested rows, the same name that their own definitions carry.
  nested.SetTypeName(kItemType);
  auto master = std::make_unique<TkuvRecordset>();
  master->SetFieldDefs(std::move(defs));
  // The nested rows go into the master row as one string, the whole recordset written out, so they
  // must be complete by now.
  master->AppendValues(std::vector<Variant>{Variant(1), Variant(items.GetAsString())});
  return master;
}

// The master row opened in a view, with a data source and a parent form for the controls.
// Interfaces comes first so that it is installed before the view opens and is removed only after
// the other members are gone.
struct TMasterOnForm {
  TItemInterfaces Interfaces;
  TkuvMethodView Orders;
  TDataSource Source;
  TWinControl Form;
  TMasterOnForm() {
    Orders.SetClientRecordset(Master().release());
    Orders.Open();
    Source.SetDataSet(&Orders);
    Form.SetBounds(0, 0, 1000, 600);
  }
};

// Times only the naming of the field; the editor already has its parent and its data source when
// the loop starts.
void BM_RecordEditorBind(benchmark::State& state) {
  TMasterOnForm m;
  TRecordEditor editor;
  editor.SetParent(&m.Form);
  editor.SetAlign(TAlign::alClient);
  editor.SetDataSource(&m.Source);
  for (auto _ : state) editor.SetFieldName("ITENS");
  state.counters["rows"] = editor.RecordView().RecordCount();
  state.counters["columns"] = editor.Grid().Columns().Count();
}
BENCHMARK(BM_RecordEditorBind)->Unit(benchmark::kMillisecond);

// The peer: the same record view behind a plain grid that builds its default columns.
void BM_PlainGridOverRecordView(benchmark::State& state) {
  // Declared before the grid and the views that point into it, so it is destroyed after them.
  TMasterOnForm m;
  TkuvRecordView items;
  TDataSource source;
  source.SetDataSet(&items);
  TDBGridEx grid;
  grid.SetParent(&m.Form);
  grid.SetAlign(TAlign::alClient);
  for (auto _ : state) {
    // Undoes the last binding first: the grid lets go of the source and the view closes, so each
    // iteration opens the nested rows and binds the grid anew.
    grid.SetDataSource(nullptr);
    items.Close();
    items.SetFieldName("ITENS");
    items.SetDataSource(&m.Source);
    items.Open();
    // Attached only once the view is open, so that the fields are there when the grid builds its
    // columns.
    grid.SetDataSource(&source);
  }
  state.counters["rows"] = items.RecordCount();
  state.counters["columns"] = grid.Columns().Count();
}
BENCHMARK(BM_PlainGridOverRecordView)->Unit(benchmark::kMillisecond);

// 300 parameters in groups of 30, which makes ten groups; every third is a 'D' and the rest are
// 'A'. PARAM_65 is an 'A' (65 % 3 = 2) in "Grupo 2".
std::unique_ptr<TkuvRecordset> WideParams() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i < kParams; ++i) {
    TKUVSymbolDef& def = defs->AddSymbol("PARAM_" + std::to_string(i));
    def.SetDataType(i % 3 == 0 ? 'D' : 'A');
    def.SetSize(20);
    def.Flags = kSymbolVisible;
    def.Order = static_cast<uint16_t>(i);
    def.SetGroupName("Grupo " + std::to_string(i / 30));
  }
  auto rs = std::make_unique<TkuvRecordset>();
  rs->SetFieldDefs(std::move(defs));
  // A single row with one null for each parameter, so its length must match the number of
  // definitions.
  rs->AppendValues(std::vector<Variant>(kParams, Variant::Null()));
  return rs;
}

// Each iteration makes, fills and destroys a whole dialog. Building the parameter recordset is
// inside the timing too, as it is in the peer, so it weighs on both sides of the ratio.
void BM_MethodInputBuild(benchmark::State& state) {
  for (auto _ : state) {
    TfrmMethodInput dialog;
    dialog.CMFrame.SetMeasureContext(std::make_unique<TRecordingDC>());
    dialog.kuvMethod.SetParamsRecordset(WideParams());
    // Attached last, when the view already has its parameters.
    dialog.CMFrame.SetMethodView(&dialog.kuvMethod);
    // Asking for the height keeps the result in use and puts any layout it needs inside the
    // timing; the peer asks the same.
    benchmark::DoNotOptimize(dialog.CMFrame.ContentHeight());
  }
}
BENCHMARK(BM_MethodInputBuild)->Unit(benchmark::kMillisecond);

// The peer: the frame alone over the same parameters.
void BM_ParamsFrameBuild(benchmark::State& state) {
  for (auto _ : state) {
    test::TFrameOnForm b;
    // The frame is told to show parameters before it gets the view.
    b.Frame.SetViewType(TViewType::vtParams);
    b.View.SetParamsRecordset(WideParams());
    b.Frame.SetMethodView(&b.View);
    benchmark::DoNotOptimize(b.Frame.ContentHeight());
  }
}
BENCHMARK(BM_ParamsFrameBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
