#include "host/result_definitions.h"

#include <gtest/gtest.h>

#include "platform/core/stream.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

// The rows a script gave: a state as text of 2 and a count of 8 digits.
std::unique_ptr<TkuvRecordset> ScriptRows() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (auto [name, letter, size] : {std::tuple{"UF", 'A', 2}, std::tuple{"TOTAL", 'N', 8}}) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    def.SetSize(static_cast<uint16_t>(size));
  }
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  rows->AppendValues(std::vector<Variant>{Variant("SP"), Variant(int32_t{12})});
  return rows;
}

// What a query view asks for: the state with its caption and a longer
// size, and a column the script does not give.
std::string Requested() {
  TKUVSymbolDefs defs;
  TKUVSymbolDef& uf = defs.AddSymbol("uf");
  uf.SetDataType('A');
  uf.SetSize(10);
  uf.SetCaption("Estado");
  TKUVSymbolDef& extra = defs.AddSymbol("RANKING");
  extra.SetDataType('N');
  extra.SetSize(8);
  TMemoryStream chunk;
  defs.SaveToStream(chunk, false, 2);
  return chunk.ToString();
}

TEST(RequestedDefinitions, MatchingColumnsTakeThemAndTheRestStays) {
  const std::string requested = Requested();
  ASSERT_EQ(requested[0], '\0');  // full records
  auto rows = ScriptRows();
  std::unique_ptr<TkuvRecordset> result = ConformToRequestedDefinitions(*rows, requested);
  ASSERT_EQ(result->FieldCount(), 2);
  EXPECT_EQ(result->FieldDef(0).Name(), "UF");
  EXPECT_EQ(result->FieldDef(0).GetCaption(), "Estado");
  EXPECT_EQ(result->FieldDef(0).Size(), 10);
  EXPECT_EQ(result->FieldDef(1).Name(), "TOTAL");
  EXPECT_EQ(result->FieldDef(1).Size(), 8);
  ASSERT_EQ(result->RecordCount(), 1);
  result->First();
  EXPECT_EQ(result->GetValueByIndex(0).ToString(), "SP");
  EXPECT_EQ(result->GetValueByIndex(1).ToInt64(), 12);
}

// A request cut anywhere reads as far as it goes (or fails with the
// system's error): the rows keep every column and value.
TEST(RequestedDefinitions, ACutRequestLosesNoColumn) {
  auto rows = ScriptRows();
  const std::string requested = Requested();
  for (size_t length = 0; length < requested.size(); ++length) {
    try {
      std::unique_ptr<TkuvRecordset> result = ConformToRequestedDefinitions(*rows, requested.substr(0, length));
      ASSERT_EQ(result->FieldCount(), 2) << length;
      result->First();
      EXPECT_EQ(result->GetValueByIndex(1).ToInt64(), 12) << length;
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv
