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

// A view asks for a floating number (15 digits, 7 decimals) without knowing
// the column's scale: an exact column keeps its decimals, a floating one the
// request's; an integer column takes the request whole.
TEST(RequestedDefinitions, ExactColumnsKeepTheirDecimals) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (auto [name, decimals] : {std::pair{"VALOR", 2}, std::pair{"RAZAO", 7}, std::pair{"VENDAS", 0}}) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType('N');
    def.SetSize(15);
    def.SetDecimals(static_cast<uint8_t>(decimals));
  }
  TkuvRecordset rows;
  rows.SetFieldDefs(std::move(defs));
  rows.AppendValues(std::vector<Variant>{Variant(10.25), Variant(0.5), Variant(int32_t{3})});
  TKUVSymbolDefs wanted;
  for (const char* name : {"valor", "razao", "vendas"}) {
    TKUVSymbolDef& def = wanted.AddSymbol(name);
    def.SetDataType('N');
    def.SetSize(15);
    def.SetDecimals(7);
  }
  TMemoryStream chunk;
  wanted.SaveToStream(chunk, false, 2);
  std::unique_ptr<TkuvRecordset> result = ConformToRequestedDefinitions(rows, chunk.ToString());
  EXPECT_EQ(result->FieldDef(0).Decimals(), 2);
  EXPECT_EQ(result->FieldDef(1).Decimals(), 7);
  EXPECT_EQ(result->FieldDef(2).Decimals(), 7);
  result->First();
  EXPECT_EQ(result->GetValueByIndex(0).ToDouble(), 10.25);
  EXPECT_EQ(result->GetValueByIndex(2).ToDouble(), 3);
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
