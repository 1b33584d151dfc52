// The cube renderer's outputs beside plain recordset work, in the same run:
// - Load: 100,000 rows (state, product, value) read through the rowset
//   objects into the cube component, beside reading the same recordset
//   directly (every value of the three fields into a new recordset).
//   Target: within 1.5x.
// - File: the component's cube data file written and read back, beside
//   saving and loading the same rows (the component's own recordset) as a
//   recordset stream, and as the same stream through zlib at the file's
//   level. The file is one zlib stream, so the zlib peer is its equal work
//   (target: within 1.3x); the plain stream shows what compression costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/kuv_cube_control.h"
#include "reports/rendering/cube/kuv_recordset_x.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kRows = 100000;
const char* const kStates[] = {"SP", "RJ", "MG", "RS", "PR", "BA", "PE", "CE", "SC", "GO"};

std::unique_ptr<TkuvRecordset> Sales() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (auto [name, letter, size, decimals] : {std::tuple{"UF", 'A', 2, 0}, std::tuple{"PRODUTO", 'A', 30, 0},
                                              std::tuple{"VALOR", 'N', 8, 2}}) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(static_cast<uint16_t>(size));
    def.SetDecimals(static_cast<uint8_t>(decimals));
  }
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  for (int32_t i = 0; i < kRows; ++i)
    rows->AppendValues(std::vector<Variant>{kStates[i % 10], "Produto " + std::to_string(i % 500), (i % 1000) / 4.0});
  rows->First();
  return rows;
}

void Define(TkuvCubeControl& control) {
  control.AddDimension("UF", "UF", 1, kPlaceRows);
  control.AddDimension("PRODUTO", "PRODUTO", 1, kPlaceColumns);
  control.AddField("VALOR", "VALOR");
  control.AddFact("_VALOR", "VALOR", kAggregateSum);
  control.AddCalculatedFact("VALOR", "if(IsLeaf(),_VALOR,abort(1))");
}

void BM_LoadThroughRowset(benchmark::State& state) {
  auto sales = Sales();
  for (auto _ : state) {
    IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
    TkuvCubeControl control;
    Define(control);
    control.LoadFromRecordset(*rowset);
    benchmark::DoNotOptimize(control.Rows()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadThroughRowset)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsetDirectly(benchmark::State& state) {
  auto sales = Sales();
  for (auto _ : state) {
    auto rows = std::make_unique<TkuvRecordset>();
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->Assign(*sales->Schema());
    rows->SetFieldDefs(std::move(defs));
    std::vector<Variant> values(3);
    for (sales->First(); !sales->Eof(); sales->Next()) {
      for (int32_t i = 0; i < 3; ++i) values[i] = sales->GetValueByIndex(i);
      rows->AppendValues(values);
    }
    benchmark::DoNotOptimize(rows->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadRecordsetDirectly)->Unit(benchmark::kMillisecond);

// The three file benchmarks save the same rows: the component's own
// recordset, loaded once.
struct TLoadedCube {
  std::unique_ptr<TkuvRecordset> Sales = Reports::Sales();
  TkuvCubeControl Control;
  TLoadedCube() {
    IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(Sales.get()));
    Define(Control);
    Control.LoadFromRecordset(*rowset);
  }
};

TLoadedCube& LoadedCube() {
  static TLoadedCube cube;
  return cube;
}

void BM_CubeFileWriteAndRead(benchmark::State& state) {
  TkuvCubeControl& control = LoadedCube().Control;
  for (auto _ : state) {
    const std::string file = control.SaveToBytes();
    TCubeData read = ReadCubeData(file);
    benchmark::DoNotOptimize(read.Rows->RecordCount());
    state.counters["bytes"] = static_cast<double>(file.size());
  }
}
BENCHMARK(BM_CubeFileWriteAndRead)->Unit(benchmark::kMillisecond);

void BM_RecordsetStreamSaveAndLoad(benchmark::State& state) {
  TkuvRecordset& rows = *LoadedCube().Control.Rows();
  for (auto _ : state) {
    TMemoryStream saved;
    rows.SaveToStream(saved, 0x11);
    saved.SetPosition(0);
    TkuvRecordset read;
    read.LoadFromStream(saved, true, TkuvRecordset::TStreamOrigin::Outside);
    benchmark::DoNotOptimize(read.RecordCount());
    state.counters["bytes"] = static_cast<double>(saved.GetSize());
  }
}
BENCHMARK(BM_RecordsetStreamSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_RecordsetStreamThroughZlib(benchmark::State& state) {
  TkuvRecordset& rows = *LoadedCube().Control.Rows();
  for (auto _ : state) {
    TMemoryStream file;
    {
      TZCompressionStream deflate(file, 1);
      rows.SaveToStream(deflate, 0x11);
      deflate.Finish();
    }
    // Inflated as the cube file is, into a block that grows without copying.
    file.SetPosition(0);
    TZDecompressionStream inflate(file);
    TMemoryStream inflated;
    char chunk[65536];
    for (int64_t n; (n = inflate.Read(chunk, sizeof chunk)) > 0;) inflated.WriteBuffer(chunk, n);
    inflated.SetPosition(0);
    TkuvRecordset read;
    read.LoadFromStream(inflated, true, TkuvRecordset::TStreamOrigin::Outside);
    benchmark::DoNotOptimize(read.RecordCount());
    state.counters["bytes"] = static_cast<double>(file.GetSize());
  }
}
BENCHMARK(BM_RecordsetStreamThroughZlib)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv::Reports
BENCHMARK_MAIN();
