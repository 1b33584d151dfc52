#include "host/script/conformed_rows.h"

#include "host/script/script_test_fixture.h"
#include "platform/core/exception.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

// A column of the select and the result field of the interface that takes it.
struct TAnswerCase {
  const char* Column;  // select expression, aliased as Field unless Alias is given
  const char* Field;
  char Letter;
  uint16_t Size;
  uint8_t Decimals;
  const char* Alias = nullptr;
};

// Where the values the script's own columns give differ from the database's,
// or the field converts them on its way: a 64-bit integer (a double in the
// script's column) read as text, a timestamp's tenth of a millisecond (the
// column keeps milliseconds) at the end of a day, texts cut to the field or
// empty, money, a time, a boolean, a memo, a column named in other letters,
// a field no column gives and a column no field takes.
const TAnswerCase kCases[] = {
    {"cast(9007199254740993 as bigint)", "GRANDE", 'A', 20, 0},
    {"cast(9007199254740993 as bigint)", "GRANDE_NUM", 'N', 20, 2, "GRANDE_NUM"},
    {"timestamp '2024-05-31 23:59:59.9999'", "DIA", 'D', 8, 0},
    {"timestamp '2024-05-31 23:59:59.9999'", "MOMENTO", 'H', 8, 0, "MOMENTO"},
    {"time '12:34:56.7891'", "HORA", 'T', 8, 0},
    {"cast(1234.56 as numeric(15,2))", "VALOR", 'N', 15, 2},
    {"cast(1234.5678 as numeric(15,4))", "DINHEIRO", 'M', 15, 4},
    {"cast(42 as integer)", "CODIGO_TEXTO", 'A', 10, 0},
    {"cast('abcdefgh' as varchar(8))", "CURTO", 'A', 5, 0},
    {"cast('' as varchar(8))", "VAZIO", 'A', 8, 0},
    {"true", "ATIVO", 'B', 0, 0},
    {"cast('um texto longo' as blob sub_type text)", "MEMO", 'A', 0, 0},
    {"cast('x' as varchar(1))", "misto", 'A', 1, 0, "MISTO"},
    {nullptr, "FALTA", 'N', 10, 0},
    {"cast(7 as integer)", nullptr, 'N', 10, 0, "SOBRA"},
};

class TAnswerInterface : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    if (!AnsiSameText(fullName, "teste.Resposta")) throw Exception("Interface " + std::string(fullName) + " not found");
    TKUVSymbolDefs defs(mode);
    defs.SetDefName("teste.Resposta");
    if (mode == kResultKind)
      for (const TAnswerCase& c : kCases) {
        if (c.Field == nullptr) continue;
        TKUVSymbolDef& def = defs.AddSymbol(c.Field);
        def.SetDataType(c.Letter);
        def.SetSize(c.Size);
        def.SetDecimals(c.Decimals);
      }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

// One row of the cases' values and one of nulls, in the columns' own types.
std::string AnswerSelect() {
  std::string columns;
  for (const TAnswerCase& c : kCases) {
    if (c.Column == nullptr) continue;
    columns += std::string(columns.empty() ? "" : ", ") + "iif(r.N = 1, " + c.Column + ", null) as " +
               (c.Alias ? c.Alias : c.Field);
  }
  return "select " + columns +
         " from (select 1 as N from rdb$database union all select 2 from rdb$database) r order by r.N";
}

class ConformedRowsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override { previous_ = SetInterfaceDefsSource(&source_); }
  void TearDown() override { SetInterfaceDefsSource(previous_); }
  TAnswerInterface source_;
  TKUVInterfaceDefsSource* previous_ = nullptr;
};

// A script of one select makes its answer in the interface's definitions at
// once; the answer must be what conforming the script's own rows gives,
// byte for byte.
TEST_F(ConformedRowsTest, AnswerMadeInTheDefinitionsIsTheConformedScriptRows) {
  const std::string script = AnswerSelect();
  TScriptRows own = Run(script);
  ASSERT_TRUE(own->Recordset().DefinitionName().empty());
  std::unique_ptr<TkuvRecordset> conformed = ConformToResultDefinitions(own->Recordset(), "teste.Resposta");
  ASSERT_NE(conformed, nullptr);

  env_.AnswerDefinition = "teste.Resposta";
  TScriptRows answer = Run(script);
  TkuvRecordset& direct = answer->Recordset();
  ASSERT_EQ(direct.DefinitionName(), "teste.Resposta");  // made in the definitions, not conformed after
  EXPECT_EQ(direct.SaveToString(), conformed->SaveToString());
  // The cases where the script's column changes the value do so.
  direct.First();
  EXPECT_EQ(direct.GetValue("GRANDE").ToString(), Variant(9007199254740992.0).ToString());
  EXPECT_TRUE(direct.IsNull(direct.FieldIndex("VAZIO")));
  EXPECT_TRUE(direct.IsNull(direct.FieldIndex("FALTA")));
  EXPECT_EQ(direct.GetValue("misto").ToString(), "x");
  EXPECT_EQ(direct.FieldIndex("SOBRA"), -1);
}

// A script of more than one statement, or a select with nested rowsets,
// keeps its own rows: they are conformed after it runs.
TEST_F(ConformedRowsTest, OnlyAScriptOfOneSelectMakesItsAnswerInTheDefinitions) {
  env_.AnswerDefinition = "teste.Resposta";
  for (const char* script : {"select 1 as VALOR from rdb$database;\nselect 2 as VALOR from rdb$database",
                             "select 1 as VALOR, #rowset({select:INTERNO 2 as X from rdb$database}) from rdb$database"})
    EXPECT_TRUE(Run(script)->Recordset().DefinitionName().empty()) << script;
}

}  // namespace
}  // namespace kuv
