// The statements that prepare a level's tables and materialize a level:
// tables filled by a server call, materialized copies, group tables, work
// tables of levels and their index, lookups written once per build.
#include "dimmod/md_script_emit.h"

#include <gtest/gtest.h>

#include "dimmod/md_lookup.h"
#include "dimmod/md_object_sets.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "dimmod/md_table_preparation.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interfaces_test_util.h"

namespace kuv::MDModel {
namespace {

// A stock fact read from a work table that the server method
// "estoque.estoque.Saldos" fills, and a materialized copy of the sales table.
class ScriptEmitTest : public InterfaceFolderTest {
 protected:
  void SetUp() override {
    InterfaceFolderTest::SetUp();
    TKUVInterfaceLib library;
    library.StartNewFile(Path("estoque.kuv"));
    TKUVInterface& intf = library.NewInterface("estoque", "Saldos", kIntfRead);
    intf.NewParam("produto").SetDataType('N');
    intf.NewParam("dias").SetDataType('N');
    library.SaveToFile();

    TMDO& estoque = universe_.AddTableObject("Estoque", mtFact, "ESTOQUE",
                                             {{"Produto", "PRODUTO", 3, 0}, {"Saldo", "SALDO", 6, 0}}, "Produto");
    TTablesSchema& table = estoque.Tables->Item(0);
    table.MethodName = "estoque.estoque.Saldos";
    table.PhysicalName = "ESTOQUE_W";
    table.AddField("PRODUTO", 3, 0);
    table.AddField("SALDO", 6, 0);
    table.FieldsLoaded = true;
    universe_.Relate("Estoque$Estoque.Produto", "Produto$Produto.Codigo", "N-1");
    query_.SetUniverse(&universe_);
    query_.SetName("MAIN");
  }
  void TearDown() override {
    query_.Session->EndBuild();
    InterfaceFolderTest::TearDown();
  }
  std::string Prepared(const std::string& text) {
    query_.SetQueryText(text);
    query_.Session->BeginBuild();
    return TablePreparation(query_, query_);
  }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

TEST_F(ScriptEmitTest, ServerCallFillsAWorkTableRowByRow) {
  const std::string block =
      "#private() #set(ESTOQUE_W_MAIN,${#createtable(PRODUTO int,SALDO double precision)})\r\n"
      "#call:_CALL_ESTOQUE_W_MAIN estoque.estoque.Saldos(produto=:prod);\r\n"
      "#each() _CALL_ESTOQUE_W_MAIN AS CALL_ESTOQUE_W_MAIN;\r\n"
      " #rpl(no) insert into #replace(ESTOQUE_W_MAIN)(PRODUTO,SALDO) values(:CALL_ESTOQUE_W_MAIN.PRODUTO,"
      ":CALL_ESTOQUE_W_MAIN.SALDO);\r\n\r\n";
  // A prompt argument is bound from the prompt: no values line.
  EXPECT_EQ(Prepared("select Produto.Nome, sum(Estoque.Saldo){p: Estoque.produto=prompt(':prod')}"), block);
  ASSERT_EQ(query_.Prompts.Count(), 1);
  EXPECT_EQ(query_.Prompts.Item(0).Name, "prod");
  EXPECT_EQ(query_.Prompts.Item(0).ExprInfo.DataType, 3);  // "N" without decimals
  // Other values are selected first and read from that row.
  query_.Session->EndBuild();
  query_.NoFilter = true;
  EXPECT_EQ(Prepared("select Produto.Nome, sum(Estoque.Saldo){p: Estoque.dias=30}"),
            "#nofilter()\r\nselect:ESTOQUE_W_MAIN_VALS 30 as dias FROM DUAL;\r\n"
            "#private() #set(ESTOQUE_W_MAIN,${#createtable(PRODUTO int,SALDO double precision)})\r\n"
            "#call:_CALL_ESTOQUE_W_MAIN estoque.estoque.Saldos(dias=:ESTOQUE_W_MAIN_VALS.dias);\r\n"
            "#each() _CALL_ESTOQUE_W_MAIN AS CALL_ESTOQUE_W_MAIN;\r\n"
            " #rpl(no) insert into #replace(ESTOQUE_W_MAIN)(PRODUTO,SALDO) values(:CALL_ESTOQUE_W_MAIN.PRODUTO,"
            ":CALL_ESTOQUE_W_MAIN.SALDO);\r\n\r\n");
  // Prepared once per build.
  EXPECT_EQ(TablePreparation(query_, query_), "");
}

// A value of a "{p:}" block is a number, a quoted text or a literal()
// call (raw SQL, gated where the query runs); anything else would be
// pasted into the script as SQL, and is refused.
TEST_F(ScriptEmitTest, ServerCallValuesAreNumbersTextsOrLiterals) {
  const auto valuesLine = [&](const std::string& value) {
    query_.Session->EndBuild();
    const std::string script = Prepared("select Produto.Nome, sum(Estoque.Saldo){p: Estoque.dias=" + value + "}");
    return script.substr(0, script.find("\r\n"));
  };
  const std::pair<std::string, std::string> accepted[] = {
      {"-2.5", "select:ESTOQUE_W_MAIN_VALS -2.5 as dias FROM DUAL;"},
      {"'SP'", "select:ESTOQUE_W_MAIN_VALS 'SP' as dias FROM DUAL;"},
      {"\"d'agua #user()\"", "select:ESTOQUE_W_MAIN_VALS 'd''agua #user()' as dias FROM DUAL;"},
      // As the universe translates its functions; the query route lets only the pass-through group send it.
      {"literal(\"current_date\")",
       "select:ESTOQUE_W_MAIN_VALS " + universe_.TranslateFunctions("literal(\"current_date\")") + " as dias FROM DUAL;"},
  };
  for (const auto& [value, line] : accepted) EXPECT_EQ(valuesLine(value), line) << value;
  for (const std::string value : {"rdb$relation_name", "#user()", "current_user", "'a'||current_user", "1 or 1=1",
                                  "(select max(NOME) from KUVSYS_SEGURANCA)"}) {
    try {
      valuesLine(value);
      ADD_FAILURE() << value << " was pasted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("Valor de parâmetro inválido: Estoque.dias="_w, 0), 0u) << e.Message();
    }
  }
}

TEST_F(ScriptEmitTest, MaterializedCopyIsReadFromItsSource) {
  TTablesSchema& venda = universe_.Venda->Tables->Item(0);
  venda.PhysicalName = "VENDA_M";
  venda.SourceName = "VENDA";
  EXPECT_EQ(Prepared("select Venda.Situacao, sum(Venda.Quantidade)"),
            "#private() #set(VENDA_M,${#createtable(VENDA int,DATA date,CLIENTE int,PRODUTO int,QUANTIDADE int,"
            "VALOR double precision,SITUACAO varchar(20))})\r\n"
            "insert into #replace(VENDA_M)(VENDA,DATA,CLIENTE,PRODUTO,QUANTIDADE,VALOR,SITUACAO) select "
            "VENDA,DATA,CLIENTE,PRODUTO,QUANTIDADE,VALOR,SITUACAO from VENDA;\r\n\r\n");
}

// A group's table is filled with its measure by its dimensions, under the
// conditions of the query (of the first level of its union chain).
TEST_F(ScriptEmitTest, GroupTableIsFilledByItsSubQuery) {
  TMDO& por_uf = universe_.AddTableObject("VendaUF", mtFact, "VENDAUF", {{"UF", "UF", 1, 2}, {"Valor", "VALOR", 6, 0}},
                                          "UF");
  TTablesSchema& table = por_uf.Tables->Item(0);
  table.PhysicalName = "VENDAUF_W";
  table.AddField("UF", 1, 2);
  table.AddField("VALOR", 6, 0);
  table.FieldsLoaded = true;
  auto group = std::make_unique<TMDOGroup>();
  group->Dimensions = {"Cliente.UF"};
  group->Measure = "sum(Venda.Valor)";
  universe_.Groups->AddObject("VendaUF", std::move(group));

  query_.SetQueryText("select Venda.Situacao where Venda.Situacao = 'Faturada'");
  TMDProcessor part;  // a later part of the query's union chain, without conditions of its own
  part.JoinCompilation(query_);
  part.ParentUnion = &query_;
  TMDProcessor level;
  level.JoinCompilation(query_);
  level.SetName("MAIN");
  level.SetQueryText("select VendaUF.UF, sum(VendaUF.Valor)");
  query_.Session->BeginBuild();
  EXPECT_EQ(TablePreparation(part, level),
            "#private() #set(VENDAUF_W,${#createtable(UF varchar(2),VALOR double precision)})\r\n"
            "insert into #replace(VENDAUF_W) (UF,VALOR)\r\n"
            "select:query_VENDAUF CLIENTE_CLIENTE_CLIENTE.UF as CLIENTE_UF,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n"
            " inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
            "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE\r\n"
            " where \r\n"
            "(VENDA_VENDA_VENDA.SITUACAO = 'Faturada')\r\n"
            " group by CLIENTE_CLIENTE_CLIENTE.UF;\r\n\r\n\r\n");
}

// A set's table holds the keys of its members in its column key_value.
TEST_F(ScriptEmitTest, SetTableHoldsTheKeysOfItsMembers) {
  TMDO& paulistas = universe_.AddTableObject("Paulistas", mtDim, "PAULISTAS", {{"Codigo", "KEY_VALUE", 3, 0}},
                                             "Codigo");
  paulistas.ParentName = "Cliente";
  paulistas.MainLevel->KeyAttribute = "Codigo";
  TMDCondition& in_sp = paulistas.Conditions->AddCondition();
  in_sp.SetAttribute("Cliente.UF");
  in_sp.SetComparison(0);
  in_sp.SetValue("'SP'");
  TTablesSchema& table = paulistas.Tables->Item(0);
  table.PhysicalName = "PAULISTAS_W";
  table.AddField("key_value", 3, 0);
  table.FieldsLoaded = true;
  universe_.Sets->AddObject("Paulistas", std::make_unique<TObject>());
  EXPECT_EQ(Prepared("select Paulistas.Codigo"),
            "#private() #set(PAULISTAS_W,${#createtable(key_value int)})\r\n"
            "insert into #replace(PAULISTAS_W) (key_value)\r\n"
            "select:query_PAULISTAS CLIENTE_CLIENTE_CLIENTE.CLIENTE as CLIENTE_CODIGO\r\n"
            " from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n"
            " where \r\n"
            "(CLIENTE_CLIENTE_CLIENTE.UF = 'SP');\r\n\r\n\r\n");
}

TEST_F(ScriptEmitTest, WorkTableOfALevelIndexesItsGroupingColumns) {
  universe_.AddTableObject("Nota", mtDim, "NOTA", {{"Id", "NOTA", 3, 0}, {"Texto", "TEXTO", 16, 0}}, "Id");
  TMDProcessor level;
  level.SetUniverse(&universe_);
  level.ShareSession(query_);
  level.SetName("query_1");
  level.PlanLevel = 1;
  level.AddDimMember().SetExpression("Cliente.Nome");
  level.AddFactMember().SetExpression("sum(Venda.Valor)");
  query_.Session->BeginBuild();
  const std::string text = TableStatement(query_, level, false);
  EXPECT_EQ(text.substr(0, text.find("#private() ")),
            "#set(query_1,${#createtable(CLIENTE_NOME varchar(60),SUM_VENDA_VALOR_ double precision)});\r\n"
            "#noerror() create index idx_#replace(query_1) on #replace(query_1)(CLIENTE_NOME);\r\n");
  EXPECT_NE(text.find("#private() insert into #replace(query_1) (CLIENTE_NOME,SUM_VENDA_VALOR_)\r\n"),
            std::string::npos)
      << text;
  // Blob-like dimension columns are never indexed: the blob is read by its
  // level key, and only that key is indexed.
  TMDProcessor notes;
  notes.SetUniverse(&universe_);
  notes.ShareSession(query_);
  notes.SetName("query_2");
  notes.AddDimMember().SetExpression("Nota.Texto");
  notes.AddFactMember().SetExpression("count(Nota.Id)");
  const std::string notesText = TableStatement(query_, notes, false);
  EXPECT_NE(notesText.find("create index idx_#replace(query_2) on #replace(query_2)(NOTA_ID);"), std::string::npos)
      << notesText;
}

TEST_F(ScriptEmitTest, ALookupIsWrittenOncePerBuild) {
  query_.SetQueryText("select Cliente.Nome");
  query_.Session->BeginBuild();
  for (int i = 0; i < 2; ++i)
    query_.Lookups.push_back(CreateLookup(query_, "Cliente.Nome", "collection(Cliente.UF = 'SP')", "collection"));
  TMDProcessor& lookup = *query_.Lookups.front();
  EXPECT_EQ(lookup.Name(), "lkp_" + query_.Translate("collection(Cliente.UF = 'SP')"));
  ASSERT_EQ(lookup.Conditions.Count(), 1);
  EXPECT_EQ(lookup.Conditions.Item(0).Attribute(), "Cliente.UF");
  const std::string text = LookupScripts(query_, query_);
  const std::string statement = "#set(" + lookup.Name() + ",${#createtable(CLIENTE_NOME varchar(60))});";
  EXPECT_EQ(text.find(statement), 0u) << text;
  EXPECT_EQ(text.find(statement, 1), std::string::npos) << text;
}

}  // namespace
}  // namespace kuv::MDModel
