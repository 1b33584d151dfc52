// Damaged definitions chunks: full and compact chunks with a nested layout,
// truncated, bit-flipped and given forged lengths, counts and versions (so
// that the older record layouts are read too). Each must raise the chunk's
// errors or load other definitions: never crash, read out of bounds or take
// a large block of memory (the program is linked with the allocation
// ceiling of the fuzz loops).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

constexpr int kMutations = 1500;

std::unique_ptr<TKUVSymbolDefs> Sample() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  TKUVSymbolDef& number = defs->AddSymbol("NUMERO");
  number.SetDataType('N');
  number.SetSize(8);
  number.SetCaption("Número");
  number.Constraint = "NUMERO > 0";
  number.Expression = "NUMERO * 2";
  TKUVSymbolDef& name = defs->AddSymbol("NOME");
  name.SetDataType('A');
  name.SetSize(40);
  name.Hint = std::string(300, 'h');
  TKUVSymbolDef& items = defs->AddSymbol("ITENS");
  items.SetDataType('R');
  TKUVSymbolDef& code = items.RecordDefs().AddSymbol("CODIGO");
  code.SetDataType('N');
  code.SetSize(4);
  return defs;
}

TEST(SymbolDefsFuzz, DamagedChunksRaiseOrLoadOtherDefinitions) {
  std::unique_ptr<TKUVSymbolDefs> sample = Sample();
  std::mt19937 random(20261213);
  int loaded = 0;
  int refused = 0;
  for (bool compact : {false, true}) {
    TMemoryStream saved;
    sample->SaveToStream(saved, compact, 2);
    std::string valid = saved.ToString();
    for (int n = 0; n < kMutations; ++n) {
      TMemoryStream damaged(n == 0 ? valid : test::MutateBytes(valid, random));
      TKUVSymbolDefs defs;
      try {
        defs.LoadFromStream(damaged, true, 2);
        ++loaded;
      } catch (const Exception&) {
        ++refused;
      }
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kuv
