#include "host/script/conformed_rows.h"

#include <thread>

#include "host/script/script_test_fixture.h"
#include "platform/core/exception.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/interfaces/interface_defs_generation.h"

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

// "teste.Resposta" with the cases' result fields (and, once Edited, one
// more: "NOVO"); "teste.Outra" with the text fields "NOME" and "NOME_1".
class TAnswerInterface : public TKUVInterfaceDefsSource {
 public:
  bool Edited = false;
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    const bool other = AnsiSameText(fullName, "teste.Outra");
    if (!other && !AnsiSameText(fullName, "teste.Resposta"))
      throw Exception("Interface " + std::string(fullName) + " not found");
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(std::string(fullName));
    auto add = [&](const char* name, char letter, uint16_t size, uint8_t decimals) {
      TKUVSymbolDef& def = defs.AddSymbol(name);
      def.SetDataType(letter);
      def.SetSize(size);
      def.SetDecimals(decimals);
    };
    if (mode == kResultKind && other) {
      add("NOME", 'A', 20, 0);
      add("NOME_1", 'A', 20, 0);
    }
    if (mode == kResultKind && !other) {
      for (const TAnswerCase& c : kCases)
        if (c.Field != nullptr) add(c.Field, c.Letter, c.Size, c.Decimals);
      if (Edited) add("NOVO", 'N', 5, 0);
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

// One row of the cases' values and one of nulls, in the columns' own types;
// only the rows whose r.N passes the condition.
std::string AnswerSelect(const std::string& condition = "1 = 1") {
  std::string columns;
  for (const TAnswerCase& c : kCases) {
    if (c.Column == nullptr) continue;
    columns += std::string(columns.empty() ? "" : ", ") + "iif(r.N = 1, " + c.Column + ", null) as " +
               (c.Alias ? c.Alias : c.Field);
  }
  return "select " + columns +
         " from (select 1 as N from rdb$database union all select 2 from rdb$database) r where " + condition +
         " order by r.N";
}

class ConformedRowsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override { previous_ = SetInterfaceDefsSource(&source_); }
  void TearDown() override { SetInterfaceDefsSource(previous_); }
  // The script's answer in the definition, saved, made by a thread that
  // keeps no rows.
  std::string FreshAnswer(const std::string& script) {
    std::string saved;
    std::thread([&] { saved = Run(script)->Recordset().SaveToString(); }).join();
    return saved;
  }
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
  TScriptRows conformed = ConformToResultDefinitions(own->Recordset(), "teste.Resposta");
  ASSERT_TRUE(conformed);

  env_.AnswerDefinition = "teste.Resposta";
  TScriptRows answer = Run(script);
  TkuvRecordset& direct = answer->Recordset();
  ASSERT_EQ(direct.DefinitionName(), "teste.Resposta");  // made in the definitions, not conformed after
  EXPECT_EQ(direct.SaveToString(), conformed->Recordset().SaveToString());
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

// Answers of one definition in a row: each is the rows this thread kept from
// the one before, emptied, and saves to what new rows would, whatever the
// rows before held (values, nulls, no rows, other columns).
TEST_F(ConformedRowsTest, KeptAnswerRowsAnswerAsNewOnes) {
  env_.AnswerDefinition = "teste.Resposta";
  const std::string scripts[] = {
      AnswerSelect(),
      AnswerSelect("r.N = 2"),  // only nulls
      AnswerSelect("r.N = 0"),  // no rows
      "select cast('y' as varchar(1)) as MISTO, cast(5 as integer) as CODIGO_TEXTO from rdb$database",
      AnswerSelect("r.N = 1"),
  };
  TkuvRecordsetData* before = nullptr;
  for (const std::string& script : scripts) {
    const std::string fresh = FreshAnswer(script);
    TScriptRows answer = Run(script);
    if (before) {
      EXPECT_EQ(answer.get(), before) << "not kept: " << script;
    }
    EXPECT_EQ(answer->Recordset().SaveToString(), fresh) << script;
    before = answer.get();
    KeepAnswerRows(answer);
    EXPECT_FALSE(answer);
  }
}

// Rows are not taken again once the definitions changed, nor while
// anything else holds them, nor when large, nor after a failure left them
// half filled.
TEST_F(ConformedRowsTest, KeptAnswerRowsAreNeverStaleNorShared) {
  env_.AnswerDefinition = "teste.Resposta";
  const std::string script = AnswerSelect();
  TScriptRows first = Run(script);
  const std::string saved = first->Recordset().SaveToString();
  TScriptRows held = first;
  KeepAnswerRows(first);
  TScriptRows second = Run(script);
  EXPECT_NE(second.get(), held.get());
  EXPECT_EQ(held->Recordset().SaveToString(), saved);

  KeepAnswerRows(second);
  source_.Edited = true;
  NoteInterfaceDefsChanged();
  const std::string fresh = FreshAnswer(script);
  TScriptRows edited = Run(script);
  EXPECT_GE(edited->Recordset().FieldIndex("NOVO"), 0);
  EXPECT_EQ(edited->Recordset().SaveToString(), fresh);

  // Rows beyond their streams' buffers (a temporary file), that records
  // were loaded into, or whose fields changed, are let go; others are kept.
  auto letGo = [](TScriptRows rows) {
    rows->Recordset().SetPageSize(77);  // a mark no emptying changes
    KeepAnswerRows(rows);
    return TConformedRows("teste.Resposta", {"CURTO"}).Take()->Recordset().PageSize() != 77;
  };
  EXPECT_FALSE(letGo(TConformedRows("teste.Resposta", {"CURTO"}).Take()));
  TConformedRows large("teste.Resposta", {"CURTO"});
  for (int32_t i = 0; i < 2000; ++i) large.Append(std::vector<Variant>{Variant("abcde")});
  EXPECT_TRUE(letGo(large.Take()));
  TScriptRows loaded = TConformedRows("teste.Resposta", {"CURTO"}).Take();
  TMemoryStream loadedBytes(loaded->Recordset().SaveToString());
  loaded->Recordset().LoadFromStream(loadedBytes, false);
  EXPECT_TRUE(letGo(std::move(loaded)));
  for (const char* added : {"OUTRO", "CURTO"}) {  // a field more, or merged into one of the rows'
    TScriptRows widened = TConformedRows("teste.Resposta", {"CURTO"}).Take();
    widened->AddField(added, "", 3, 1);
    EXPECT_TRUE(letGo(std::move(widened))) << added;
  }

  KeepAnswerRows(edited);
  {
    TConformedRows failed("teste.Resposta", {"VALOR"});
    failed.Append(std::vector<Variant>{Variant(1.5)});
  }  // dropped without being taken, as when a fetch fails
  TConformedRows next("teste.Resposta", {"VALOR"});
  EXPECT_EQ(next.Take()->Recordset().RecordCount(), 0);
}

// Columns named alike answer by the names the script's rows give them (the
// second "NOME_1"); a select of columns alike but named otherwise answers
// by its own names, not by the names of the select before.
TEST_F(ConformedRowsTest, ColumnsAnswerByTheirOwnDistinctNames) {
  env_.AnswerDefinition = "teste.Outra";
  for (const char* script :
       {"select cast('a' as varchar(5)) as NOME, cast('b' as varchar(5)) as NOME from rdb$database",
        "select cast('b' as varchar(5)) as NOME_1, cast('a' as varchar(5)) as NOME from rdb$database"}) {
    TScriptRows answer = Run(script);
    TkuvRecordset& rows = answer->Recordset();
    ASSERT_EQ(rows.DefinitionName(), "teste.Outra") << script;
    rows.First();
    EXPECT_EQ(rows.GetValue("NOME").ToString(), "a") << script;
    EXPECT_EQ(rows.GetValue("NOME_1").ToString(), "b") << script;
  }
}

// Threads answering different definitions at once each keep their own rows.
TEST_F(ConformedRowsTest, ThreadsKeepTheirOwnAnswerRows) {
  auto answer = [](const char* definition, const std::string& name, int32_t n) {
    TConformedRows rows(definition, {name});
    for (int32_t i = 0; i < n; ++i) rows.Append(std::vector<Variant>{Variant(std::to_string(i))});
    return rows.Take();
  };
  auto run = [&](const char* definition, const std::string& name, std::string& failure) {
    const std::string expected[] = {answer(definition, name, 1)->Recordset().SaveToString(),
                                    answer(definition, name, 2)->Recordset().SaveToString()};
    for (int32_t i = 0; i < 200 && failure.empty(); ++i) {
      TScriptRows rows = answer(definition, name, 1 + i % 2);
      if (rows->Recordset().SaveToString() != expected[i % 2]) failure = std::string(definition) + " differs";
      KeepAnswerRows(rows);
    }
  };
  std::string failures[2];
  std::thread a([&] { run("teste.Resposta", "CURTO", failures[0]); });
  std::thread b([&] { run("teste.Outra", "NOME", failures[1]); });
  a.join();
  b.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
}

}  // namespace
}  // namespace kuv
