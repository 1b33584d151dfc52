// A method frame over 300 result fields (date edits, every tenth shown only
// while the first date is empty): a full rebuild against the relayout that
// a change of the first date causes. The relayout moves the controls the
// rebuild made and creates none.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/methodframe/frame_fixture_for_tests.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

constexpr int kFields = 300;

std::unique_ptr<TkuvRecordset> WideRecord() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i < kFields; ++i) {
    TKUVSymbolDef& def = defs->AddSymbol("DATA_" + std::to_string(i));
    def.SetDataType('D');
    def.Flags = kSymbolVisible;
    def.Order = static_cast<uint16_t>(i);
    def.SetGroupName("Grupo " + std::to_string(i / 30));
    if (i > 0 && i % 10 == 0) def.AuxText = "VISIBLE=DATA_0 = null";
  }
  auto rs = std::make_unique<TkuvRecordset>();
  rs->SetFieldDefs(std::move(defs));
  rs->AppendValues(std::vector<Variant>(kFields, Variant::Null()));
  return rs;
}

void BM_FrameRebuild(benchmark::State& state) {
  test::TFrameOnForm b;
  b.Bind(WideRecord());
  for (auto _ : state) {
    b.Frame.SetMethodView(nullptr);
    b.Frame.SetMethodView(&b.View);
  }
  state.counters["fields"] = b.Frame.FieldInfoCount();
}
BENCHMARK(BM_FrameRebuild)->Unit(benchmark::kMillisecond);

void BM_FrameRelayoutAfterDataChange(benchmark::State& state) {
  test::TFrameOnForm b;
  b.Bind(WideRecord());
  const std::vector<TControl*> before = b.Controls();
  TField& first = b.View.FieldByName("DATA_0");
  bool filled = false;
  for (auto _ : state) {
    filled = !filled;
    if (filled)
      first.SetAsDateTime(45000);
    else
      first.SetAsVariant(Variant::Null());
    b.Tick();
  }
  state.counters["controls_recreated"] = b.Controls() == before ? 0 : 1;
  state.counters["layouts"] = b.Frame.LayoutCount();
}
BENCHMARK(BM_FrameRelayoutAfterDataChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuv

BENCHMARK_MAIN();
