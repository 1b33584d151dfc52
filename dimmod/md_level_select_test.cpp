// The select of one level over the sales universe: the worked example,
// facts with their dimensions, where and having, prompts, constants,
// measures' own conditions, queries without facts, and the errors of
// queries the level cannot read.
#include "dimmod/md_level_select.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dimmod/md_condition_text.h"
#include "dimmod/md_kpi.h"
#include "dimmod/md_plan.h"
#include "dimmod/md_member_sql.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

class LevelSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    query_.SetUniverse(&universe_);
    query_.SetName("MAIN");
  }
  std::string Select(const std::string& text) {
    query_.SetQueryText(text);
    return LevelSelect(query_);
  }
  // An attribute of one of the universe's one-table objects.
  TMDOAttribute& AddAttribute(TMDO& object, const std::string& name, const std::string& fieldText, uint8_t type) {
    const std::string table = UpperCaseAscii(object.Name);
    TMDOAttribute& attribute = object.Attributes->AddAttribute("main", name, true);
    attribute.SetFieldName(fieldText);
    attribute.TableName = table;
    attribute.TableKey = object.Key + "%" + table;
    attribute.DataType = type;
    return attribute;
  }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

const std::string kJoinCliente =
    " from VENDA VENDA_VENDA_VENDA\r\n inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
    "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE";
const std::string kNomeAndSum =
    "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
    "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n";

TEST_F(LevelSelectTest, WorkedExample) {
  EXPECT_EQ(Select("select Venda.Situacao, sum(Venda.Valor)"),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n"
            " group by VENDA_VENDA_VENDA.SITUACAO");
  // Every item groups: no group-by, and "distinct" only when asked for.
  EXPECT_EQ(Select("select Venda.Situacao"),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO\r\n from VENDA VENDA_VENDA_VENDA");
  EXPECT_EQ(Select("select distinct Venda.Situacao"),
            "select:MAIN  DISTINCT VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO\r\n from VENDA VENDA_VENDA_VENDA");
  query_.NoFilter = true;
  EXPECT_EQ(Select("select Venda.Situacao, Venda.Data"),
            "#nofilter()\r\nselect:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "VENDA_VENDA_VENDA.DATA as VENDA_DATA\r\n from VENDA VENDA_VENDA_VENDA");
  EXPECT_EQ(query_.FromText, "VENDA VENDA_VENDA_VENDA");
}

TEST_F(LevelSelectTest, FactWithTwoDimensionsWhereAndHaving) {
  EXPECT_EQ(Select("select Cliente.Nome, Produto.Nome, sum(Venda.Valor) "
                   "where Cliente.UF = 'SP' and sum(Venda.Valor) > 100"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
            "PRODUTO_PRODUTO_PRODUTO.NOME as PRODUTO_NOME,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n" +
                kJoinCliente +
                "\r\n inner join PRODUTO PRODUTO_PRODUTO_PRODUTO  on \r\n"
                "VENDA_VENDA_VENDA.PRODUTO=PRODUTO_PRODUTO_PRODUTO.PRODUTO\r\n"
                " where \r\n(CLIENTE_CLIENTE_CLIENTE.UF = 'SP')\r\n"
                " group by CLIENTE_CLIENTE_CLIENTE.NOME,\r\nPRODUTO_PRODUTO_PRODUTO.NOME\r\n"
                " having \r\n(#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) > 100)");
  // The attribute of the where condition became a hidden member.
  TMDQueryMember* uf = query_.FindMember("CLIENTE_UF");
  ASSERT_NE(uf, nullptr);
  EXPECT_FALSE(uf->Visible);
  EXPECT_TRUE(uf->AutoAdded);
}

TEST_F(LevelSelectTest, ConstantsAreSqlLiteralsAndLiteralPassesThrough) {
  struct Case {
    const char* condition;
    const char* where;
  } cases[] = {
      {"Cliente.Nome = \"O'Brien\"", "(CLIENTE_CLIENTE_CLIENTE.NOME = 'O''Brien')"},
      {"Cliente.UF in ['SP','RJ']", "(CLIENTE_CLIENTE_CLIENTE.UF in ('SP','RJ'))"},
      // The key of the dimension is read from the fact's own column.
      {"Cliente.Codigo in [1,2]", "(VENDA_VENDA_VENDA.CLIENTE in (1,2))"},
      {"Cliente.Nome = 'A%'", "(CLIENTE_CLIENTE_CLIENTE.NOME like 'A%')"},
      {"Cliente.Nome = literal(\"upper('x')\")", "(CLIENTE_CLIENTE_CLIENTE.NOME = upper('x'))"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Select(std::string("select Cliente.Nome, sum(Venda.Valor) where ") + c.condition),
              kNomeAndSum + kJoinCliente + "\r\n where \r\n" + c.where + "\r\n group by CLIENTE_CLIENTE_CLIENTE.NOME")
        << c.condition;
}

// A condition with neither members nor a nested list, as a template leaves
// behind, is no condition: the query compiles as it does without it.
TEST_F(LevelSelectTest, AConditionWithoutMembersIsAbsent) {
  const std::string text = "select Cliente.Nome, sum(Venda.Valor) where Cliente.UF = 'SP'";
  const std::string plain = Select(text);
  query_.SetQueryText(text);
  query_.Conditions.AddCondition().SetLogical(1);
  MDModel::TMDCondition& group = query_.Conditions.AddCondition();
  group.SetLogical(1);
  group.Conditions().AddCondition();  // a group holding only such a condition goes too
  EXPECT_EQ(LevelSelect(query_), plain);
  query_.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  query_.Conditions.AddCondition();  // alone: no where clause at all
  const std::string alone = LevelSelect(query_);
  EXPECT_EQ(query_.Conditions.Count(), 1);  // the query's own list keeps it
  EXPECT_EQ(alone, Select("select Cliente.Nome, sum(Venda.Valor)"));
}

TEST_F(LevelSelectTest, PromptsAreTypedParameters) {
  const std::string query = "select Cliente.Nome, sum(Venda.Valor) where Cliente.UF ";
  auto where = [&](const std::string& condition) {
    const std::string text = Select(query + condition);
    const size_t at = text.find(" where \r\n");
    return at == std::string::npos ? text : text.substr(at + 9, text.find("\r\n group by") - at - 9);
  };
  EXPECT_EQ(where("= prompt('uf')"), "(CLIENTE_CLIENTE_CLIENTE.UF = cast(:UF as varchar(2)))");
  ASSERT_EQ(query_.Prompts.Count(), 1);
  EXPECT_EQ(query_.Prompts.Item(0).Name, "UF");
  EXPECT_TRUE(query_.Prompts.Item(0).AutoAdded);
  EXPECT_EQ(where("in prompt(':ufs')"), "(CLIENTE_CLIENTE_CLIENTE.UF in #replace(ufs))");
  EXPECT_EQ(query_.Prompts.Item(0).Kind, 1);
  // The prompt keeps its argument as written.
  EXPECT_EQ(query_.Prompts.Item(0).PromptText, ":ufs");
  EXPECT_EQ(query_.Prompts.Item(0).AttributeName, "Cliente.UF");
  // A value holding "%" compares with "like" through the host's text macro.
  query_.SetQueryText(query + "= prompt(':ufs')");
  TMDPrompt& prompt = query_.Prompts.AddPrompt();
  prompt.Name = "ufs";
  prompt.Value = Variant(std::string("S%"));
  prompt.HasValue = true;
  const std::string text = LevelSelect(query_);
  EXPECT_NE(text.find("(CLIENTE_CLIENTE_CLIENTE.UF like #replacet(ufs))"), std::string::npos) << text;
  EXPECT_EQ(ErrorOf([&] { Select(query + "= prompt(':x y')"); }), std::string("Nome de prompt inválido: x y"_w));
}

// Once the caller gives the prompts' values, a condition whose prompt has
// none asks nothing: it is left out, not compared with null.
TEST_F(LevelSelectTest, ConditionsOnPromptsWithoutAValueAreLeftOut) {
  auto list = [](std::vector<Variant> items) {
    Variant array = Variant::CreateArray(0, static_cast<int32_t>(items.size()) - 1);
    for (size_t i = 0; i < items.size(); ++i) array.SetElement(static_cast<int32_t>(i), items[i]);
    return array;
  };
  const std::string uf = "CLIENTE_CLIENTE_CLIENTE.UF";
  const std::string data = "VENDA_VENDA_VENDA.DATA between";
  struct Case {
    std::string condition;
    std::map<std::string, Variant> values;
    std::string kept;  // the condition's text when it stays, else empty
  };
  const std::vector<Case> cases = {
      {"Cliente.UF = prompt(':uf')", {{"uf", Variant("SP")}}, uf + " = cast(:uf"},
      {"Cliente.UF = prompt(':uf')", {{"uf", Variant("")}}, ""},
      {"Cliente.UF = prompt(':uf')", {}, ""},
      {"Cliente.UF in prompt(':ufs')", {{"ufs", list({Variant("SP")})}}, uf + " in #replace(ufs)"},
      {"Cliente.UF in prompt(':ufs')", {{"ufs", list({})}}, ""},
      // A range asks something when its end is given.
      {"Venda.Data between prompt(':p')", {{"p_start", Variant("2024-01-01")}}, ""},
      {"Venda.Data between prompt(':p')", {{"p_end", Variant("2024-01-31")}}, data},
  };
  for (const Case& c : cases) {
    query_.Prompts.ValueOf = [&](const std::string& name) {
      auto it = c.values.find(name);
      return it == c.values.end() ? Variant() : it->second;
    };
    const std::string text = Select("select Cliente.Nome, sum(Venda.Valor) where Venda.Situacao = 'Aberta' and " +
                                    c.condition);
    EXPECT_NE(text.find("VENDA_VENDA_VENDA.SITUACAO = 'Aberta'"), std::string::npos) << c.condition << "\n" << text;
    if (c.kept.empty()) {
      EXPECT_EQ(text.find(":uf"), std::string::npos) << c.condition << "\n" << text;
    }
    EXPECT_EQ(text.find(c.kept.empty() ? " AND " : c.kept) != std::string::npos, !c.kept.empty())
        << c.condition << "\n" << text;
  }
  // Without given values every condition stays: the script's form is asked for.
  query_.Prompts.ValueOf = nullptr;
  EXPECT_NE(Select("select Cliente.Nome, sum(Venda.Valor) where Cliente.UF = prompt(':uf')").find(uf + " = cast(:uf"),
            std::string::npos);
}

TEST_F(LevelSelectTest, MeasuresOwnConditionsJoinByOr) {
  const std::string text = Select(
      "select Cliente.Nome, sum(Venda.Valor){f: Venda.Situacao = 'Aberta' and Cliente.UF = 'SP'}, "
      "sum(Venda.Quantidade){f: Venda.Situacao = 'Faturada' and Cliente.UF = 'SP'}");
  EXPECT_NE(text.find("#null_to_z(sum(#if(VENDA_VENDA_VENDA.SITUACAO = 'Aberta' AND CLIENTE_CLIENTE_CLIENTE.UF = "
                      "'SP',VENDA_VENDA_VENDA.VALOR,null)))"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" where \r\n((VENDA_VENDA_VENDA.SITUACAO = 'Aberta' AND CLIENTE_CLIENTE_CLIENTE.UF = 'SP') OR "
                      "(VENDA_VENDA_VENDA.SITUACAO = 'Faturada' AND CLIENTE_CLIENTE_CLIENTE.UF = 'SP')) AND "
                      "(CLIENTE_CLIENTE_CLIENTE.UF = 'SP')"),
            std::string::npos)
      << text;
}

TEST_F(LevelSelectTest, TwoFactsUnionUnderAnOuterSelect) {
  universe_.AddTableObject("Devolucao", mtFact, "DEVOLUCAO",
                           {{"Id", "DEVOLUCAO", 3, 0}, {"Cliente", "CLIENTE", 3, 0}, {"Valor", "VALOR", 6, 0}}, "Id");
  universe_.Relate("Devolucao$Devolucao.Cliente", "Cliente$Cliente.Codigo", "N-1");
  // Each fact gives plain rows, with a typed null for the other fact's
  // measure; the outer select over the view sums them.
  EXPECT_EQ(Select("select Cliente.Nome, sum(Venda.Valor), sum(Devolucao.Valor)"),
            "select #viewname().CLIENTE_NOME as CLIENTE_NOME,\r\n"
            "#null_to_z(sum(#viewname().SUM_VENDA_VALOR_)) as SUM_VENDA_VALOR_,\r\n"
            "#null_to_z(sum(#viewname().SUM_DEVOLUCAO_VALOR_)) as SUM_DEVOLUCAO_VALOR_ from #view(\r\n"
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
            "#null_to_z(VENDA_VENDA_VENDA.VALOR) as SUM_VENDA_VALOR_,\r\n"
            "cast(null as double precision) as SUM_DEVOLUCAO_VALOR_\r\n" +
                kJoinCliente +
                "\r\n union all \r\n"
                "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
                "cast(null as double precision) as SUM_VENDA_VALOR_,\r\n"
                "#null_to_z(DEVOLUCAO_DEVOLUCAO_DEVOLUCAO.VALOR) as SUM_DEVOLUCAO_VALOR_\r\n"
                " from DEVOLUCAO DEVOLUCAO_DEVOLUCAO_DEVOLUCAO\r\n"
                " inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
                "DEVOLUCAO_DEVOLUCAO_DEVOLUCAO.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE) v  group by "
                "#viewname().CLIENTE_NOME");
}

TEST_F(LevelSelectTest, ObjectConditionsJoinTheirTableOrTheWhere) {
  ParseConditions(*universe_.Venda->QualifiedConditions, "Venda.Situacao <> 'Cancelada'", "");
  // Joined tables: the condition goes into the join of its table.
  EXPECT_EQ(Select("select Cliente.Nome, sum(Venda.Valor)"),
            kNomeAndSum + kJoinCliente + " AND VENDA_VENDA_VENDA.SITUACAO<>'Cancelada'\r\n group by CLIENTE_CLIENTE_CLIENTE.NOME");
  // A universe without outer joins, or a level without relations, writes it into the where part.
  universe_.Capabilities->Joins = 1;
  EXPECT_EQ(Select("select Cliente.Nome, sum(Venda.Valor)"),
            kNomeAndSum + kJoinCliente +
                "\r\n where \r\n(VENDA_VENDA_VENDA.SITUACAO<>'Cancelada')\r\n group by CLIENTE_CLIENTE_CLIENTE.NOME");
}

TEST_F(LevelSelectTest, JoinFiltersJoinTheFactToAWorkTable) {
  // A work table holding the allowed customers, in the column named after
  // the filtered attribute.
  universe_.AddTableObject("Filtro", mtDim, "FILTRO", {{"Cliente", "VENDA_CLIENTE", 3, 0}}, "Cliente");
  query_.SetQueryText("select Venda.Situacao, sum(Venda.Valor)");
  TMDCondition& filter = query_.JoinFilters.AddCondition();
  filter.SetAttribute("Venda.Cliente");
  filter.SetValue("Filtro$Filtro%FILTRO");
  EXPECT_EQ(LevelSelect(query_),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n inner join FILTRO FILTRO_FILTRO_FILTRO  on \r\n"
            "VENDA_VENDA_VENDA.CLIENTE=FILTRO_FILTRO_FILTRO.VENDA_CLIENTE\r\n"
            " group by VENDA_VENDA_VENDA.SITUACAO");
  // A filter on another object is not this fact's.
  filter.SetAttribute("Cliente.UF");
  EXPECT_EQ(LevelSelect(query_).find("FILTRO"), std::string::npos);
  filter.SetAttribute("Venda.Valor");
  universe_.Venda->Attributes->Find("Valor")->SetFieldName("VALOR * 2");
  EXPECT_EQ(ErrorOf([&] { LevelSelect(query_); }), "Can not create filter on a expression attribute");
}

TEST_F(LevelSelectTest, RelationsToValuesGoIntoTheWhere) {
  // Table relations of the fact that compare a column with a constant.
  auto value_relation = [&](const char* field, const char* value, int32_t group) {
    TRelation& relation = universe_.Venda->TableRelations->AddNewRelation();
    relation.Left->Table = "Venda$Venda%VENDA";
    relation.Left->Field = field;
    relation.Right->Field = value;
    relation.Cardinality = "1-C";
    relation.Forced = 1;
    relation.Group = group;
  };
  value_relation("SITUACAO", "'Aberta'", 1);
  value_relation("QUANTIDADE", "1", 1);
  value_relation("VALOR", "0", 2);
  EXPECT_EQ(Select("select Venda.Situacao, sum(Venda.Valor) where Venda.Cliente = 3"),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n where \r\n(VENDA_VENDA_VENDA.CLIENTE = 3) AND "
            "((VENDA_VENDA_VENDA.SITUACAO='Aberta'  and VENDA_VENDA_VENDA.QUANTIDADE=1 ) and "
            "(VENDA_VENDA_VENDA.VALOR=0 ))\r\n group by VENDA_VENDA_VENDA.SITUACAO");
}

TEST_F(LevelSelectTest, BlobAttributesAreReadByTheirLevelKey) {
  TMDOAttribute& obs = AddAttribute(*universe_.Cliente, "Obs", "OBS", 16);
  // The key the sub-select reads by becomes a hidden member of the level.
  EXPECT_EQ(Select("select Cliente.Obs, sum(Venda.Valor)"),
            "select:MAIN (select first 1 OBS from CLIENTE where CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE order by "
            "CLIENTE) as CLIENTE_OBS,\r\n"
            "VENDA_VENDA_VENDA.CLIENTE as CLIENTE_CODIGO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n" +
                kJoinCliente + "\r\n group by VENDA_VENDA_VENDA.CLIENTE");
  TMDQueryMember* key = query_.FindMember("CLIENTE_CODIGO");
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->Visible);
  // A fact member reads one row's blob, or "(multiplos)" when the rows differ.
  TMDFactQueryMember& fact = query_.AddFactMember();
  EXPECT_EQ(fact.AttributeSQL(obs),
            "(select first 1 #if(${min(Codigo)}<>${max(Codigo)},\"(multiplos)\",substring(OBS from 1 for 32000)) "
            "from CLIENTE where CLIENTE=${min(Codigo)})");
  EXPECT_EQ(fact.AttributeSQL(*universe_.Cliente->Attributes->Find("Nome")), "NOME");
}

// Members the selects under an outer select leave out are computed over the
// view, from the columns of the attributes their text refers to.
TEST_F(LevelSelectTest, BlobAndSubSelectMembersOverAView) {
  universe_.AddTableObject("Devolucao", mtFact, "DEVOLUCAO",
                           {{"Id", "DEVOLUCAO", 3, 0}, {"Cliente", "CLIENTE", 3, 0}, {"Valor", "VALOR", 6, 0}}, "Id");
  universe_.Relate("Devolucao$Devolucao.Cliente", "Cliente$Cliente.Codigo", "N-1");
  AddAttribute(*universe_.Cliente, "Obs", "OBS", 16);
  TMDOAttribute& compras =
      AddAttribute(*universe_.Cliente, "Compras", "(select count(*) from VENDA x where x.CLIENTE=${Codigo})", 3);
  compras.SubSelect = true;
  query_.FactSide = true;
  const std::string text = Select("select Cliente.Obs, Cliente.Compras, sum(Venda.Valor), sum(Devolucao.Valor)");
  const std::string outer = text.substr(0, text.find(" from #view("));
  EXPECT_EQ(outer,
            "select (select first 1 OBS from CLIENTE where CLIENTE=#viewname().CLIENTE_CODIGO order by CLIENTE) as "
            "CLIENTE_OBS,\r\n"
            "#viewname().CLIENTE_CODIGO as CLIENTE_CODIGO,\r\n"
            "(select count(*) from VENDA x where x.CLIENTE=#viewname().CLIENTE_CODIGO) as CLIENTE_COMPRAS,\r\n"
            "#null_to_z(sum(#viewname().SUM_VENDA_VALOR_)) as SUM_VENDA_VALOR_,\r\n"
            "#null_to_z(sum(#viewname().SUM_DEVOLUCAO_VALOR_)) as SUM_DEVOLUCAO_VALOR_");
  // The view gives the key they read by, not the members themselves.
  const std::string view = text.substr(outer.size());
  EXPECT_EQ(view.find("CLIENTE_OBS"), std::string::npos) << view;
  EXPECT_EQ(view.find("CLIENTE_COMPRAS"), std::string::npos) << view;
  EXPECT_NE(view.find("as CLIENTE_CODIGO"), std::string::npos) << view;
  EXPECT_NE(view.find(" group by #viewname().CLIENTE_CODIGO,\r\n"
                      "(select count(*) from VENDA x where x.CLIENTE=#viewname().CLIENTE_CODIGO)"),
            std::string::npos)
      << view;
  // A level not read on the fact side takes the sub-select's column from the view.
  query_.FactSide = false;
  query_.SetQueryText("select Cliente.Compras, sum(Venda.Valor), sum(Devolucao.Valor)");
  uint8_t kind = 0;
  LevelSelect(query_);
  EXPECT_EQ(MemberOutput(query_, query_.GetMember(0), "v", false, kind, false), "v.CLIENTE_COMPRAS");
}

TEST_F(LevelSelectTest, CollectionsReadTheRowsOfTheOuterRow) {
  // The nested select is bound to the level keys of the outer row.
  const std::string outer = Select("select Cliente.Codigo, Cliente.Nome, collection(Venda.Data, Venda.Valor)");
  EXPECT_EQ(outer,
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.CLIENTE as CLIENTE_CODIGO,\r\n"
            "CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
            "#rowset({select:" + query_.GetMember(2).ColumnName +
                " VENDA_VENDA_VENDA.DATA as VENDA_DATA,\r\nVENDA_VENDA_VENDA.VALOR as VENDA_VALOR\r\n"
                " from VENDA VENDA_VENDA_VENDA\r\n where \r\n"
                "((VENDA_VENDA_VENDA.CLIENTE = cast(:MAIN.CLIENTE_CODIGO as int)))})\r\n"
                " from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n"
                " group by CLIENTE_CLIENTE_CLIENTE.CLIENTE,\r\nCLIENTE_CLIENTE_CLIENTE.NOME");
  const TMDQueryMember& rows = query_.GetMember(2);
  EXPECT_TRUE(rows.IsFact());
  EXPECT_EQ(rows.DataType, 29);
  EXPECT_EQ(rows.GetCaption(), "Venda");
  ASSERT_NE(rows.SubQuery, nullptr);
  EXPECT_EQ(rows.SubQuery->QueryText, "select Venda.Data, Venda.Valor");
  // Without a level key the nested select reads every row.
  const std::string text = Select("select Cliente.Nome, collection(Produto.Nome)");
  EXPECT_NE(text.find("#rowset({select:"), std::string::npos) << text;
  EXPECT_EQ(text.find(" where "), std::string::npos) << text;
}

TEST_F(LevelSelectTest, GrandTotals) {
  // Alone, grand totals are the level's facts.
  EXPECT_EQ(Select("select sum(Venda.Valor){l:_top}"),
            "select:MAIN #null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR__L__TOP_\r\n"
            " from VENDA VENDA_VENDA_VENDA");
  // Beside other measures they read the fact as a dimension, bound without object.
  Select("select Cliente.Nome, sum(Venda.Valor), sum(Venda.Quantidade){l:_top}");
  const TMDQueryMember& total = query_.GetMember(2);
  EXPECT_TRUE(total.IsGrandTotal());
  EXPECT_EQ(total.SQL, "VENDA_VENDA_VENDA.QUANTIDADE");
  // A level a member excludes is excluded for the level.
  query_.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  TMDMeasureLevel& excluded = query_.GetMember(1).LevelOverrides.AddLevel();
  excluded.LevelName = "Cliente.UF";
  excluded.Exclude = true;
  LevelSelect(query_);
  ASSERT_EQ(query_.MeasureLevels.Count(), 1);
  EXPECT_EQ(query_.MeasureLevels.Item(0).LevelName, "Cliente.UF");
  EXPECT_TRUE(query_.MeasureLevels.Item(0).Exclude);
}

TEST_F(LevelSelectTest, ExistsSubQueries) {
  // The join column of the outer query is written as the outer select reads it.
  EXPECT_EQ(Select("select Cliente.Nome where exists Venda"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME\r\n from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n"
            " where \r\n(exists (select 1 as LITERAL__1__\r\n from VENDA VENDA_VENDA_VENDA\r\n where \r\n"
            "((VENDA_VENDA_VENDA.CLIENTE = CLIENTE_CLIENTE_CLIENTE.CLIENTE))))");
  EXPECT_EQ(Select("select Cliente.Nome where not exists Venda"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME\r\n from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n"
            " where \r\n(not exists (select 1 as LITERAL__1__\r\n from VENDA VENDA_VENDA_VENDA\r\n where \r\n"
            "((VENDA_VENDA_VENDA.CLIENTE = CLIENTE_CLIENTE_CLIENTE.CLIENTE))))");
  // Without a relation the sub-query only asks for a row.
  universe_.AddTableObject("Meta", mtFact, "META", {{"Id", "META", 3, 0}}, "Id");
  EXPECT_EQ(Select("select Cliente.Nome where exists Meta"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME\r\n from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n"
            " where \r\n(exists (select 1 as LITERAL__1__\r\n from DUAL))");
}

// A KPI's value counts only the sales of periods that have a target: its
// target table is a fact kept by year and month of the calendar, the sales
// are kept by day, so the sub-query reads the targets through the calendar.
// The sample's calendar (a row per day) and the KPI group "vendas" whose
// target table keeps the KPI "faturamento" by year and month.
void AddCalendarAndMonthlyTargets(TSalesUniverse& universe) {
  universe.AddTableObject("data", mtDim, "DATA_CALENDARIO",
                          {{"data", "DATA", 9, 0}, {"ano", "extract(year from $.DATA)", 3, 0},
                           {"mes", "extract(month from $.DATA)", 3, 0}},
                          "data");
  universe.Relate("Venda$Venda.Data", "data$data.data", "N-1");
  universe.Columns["kpigroup_vendas_target"] = {{"DATA_ANO", 3, 0}, {"DATA_MES", 3, 0}, {"FATURAMENTO_TARGET", 8, 0}};
  TMDKPIGroup group(&universe, "vendas");
  for (const char* level : {"data.ano", "data.mes"}) {
    TMDKpiDimension& dimension = group.Dimensions.AddItem();
    dimension.Name = level;
    dimension.FieldName = level;
  }
  group.AddKPIName("faturamento");
  group.BuildTargetObject();
}

TEST_F(LevelSelectTest, ExistsOverAFactKeptByOtherLevelsOfASharedDimension) {
  AddCalendarAndMonthlyTargets(universe_);
  const std::string text = Select("select sum(Venda.Valor){f: exists kpigroup_vendas_target}");
  const size_t start = text.find("#if(") + 4;
  EXPECT_EQ(text.substr(start, text.find(",VENDA_VENDA_VENDA.VALOR") - start),
            "exists (select 1 as LITERAL__1__\r\n from kpigroup_vendas_target F_1719833941\r\n"
            " inner join DATA_CALENDARIO DATA_DATA_DATA_CALENDARIO  on \r\n"
            "F_1719833941.DATA_ANO=extract(year from DATA_DATA_DATA_CALENDARIO.DATA) AND "
            "F_1719833941.DATA_MES=extract(month from DATA_DATA_DATA_CALENDARIO.DATA)\r\n"
            " where \r\n((DATA_DATA_DATA_CALENDARIO.DATA = VENDA_VENDA_VENDA.DATA)))");
}

// Beside a measure with a condition of its own the other measures are
// computed in a level of their own. Monthly targets are summed there by the
// month itself, as their table keeps them, not by the calendar's day: by
// the day each month's target would count once per day of the month.
TEST_F(LevelSelectTest, TargetsKeptByMonthAreSummedByMonthBesideAConditionedMeasure) {
  AddCalendarAndMonthlyTargets(universe_);
  query_.SetQueryText("select data.mes, faturamento.target, count(kpigroup_vendas_target.faturamento_target), "
                      "avg(Venda.Valor){f: exists kpigroup_vendas_target}");
  std::string script;
  BuildPlan(query_, script);
  const size_t targets = script.find("sum(F_1719833941.FATURAMENTO_TARGET)");
  ASSERT_NE(targets, std::string::npos) << script;
  const size_t end = script.find(";", targets);
  EXPECT_EQ(script.substr(targets, end - targets),
            "sum(F_1719833941.FATURAMENTO_TARGET)) as F_2669429600,\r\n"
            "#null_to_z(count(F_1719833941.FATURAMENTO_TARGET)) as F_1446291760\r\n"
            " from kpigroup_vendas_target F_1719833941\r\n"
            " group by F_1719833941.DATA_MES)})")
      << script;
  // The main level takes each month's one value once, however many days join it.
  EXPECT_NE(script.find("#null_to_z(min(#viewname().F_2669429600)) as F_2669429600"), std::string::npos) << script;
}

TEST_F(LevelSelectTest, QueriesWithoutFacts) {
  EXPECT_EQ(Select("select Cliente.Nome"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME\r\n from CLIENTE CLIENTE_CLIENTE_CLIENTE");
  EXPECT_EQ(Select("select literal(1)"), "select:MAIN 1 as LITERAL_1_\r\n from DUAL");
  EXPECT_EQ(ErrorOf([&] { Select("select Cliente.Nome, Produto.Nome"); }),
            std::string("Uma consulta sem fatos não pode misturar dimensões:Cliente,Produto"_w));
}

// A dimension is read with a fact only through relations between real
// attributes; a dimension asked only for the attributes it is joined by
// needs no table of its own.
TEST_F(LevelSelectTest, DimensionsLinkThroughRealAttributes) {
  EXPECT_EQ(Select("select Cliente.Codigo, sum(Venda.Valor)"),
            "select:MAIN VENDA_VENDA_VENDA.CLIENTE as CLIENTE_CODIGO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n group by VENDA_VENDA_VENDA.CLIENTE");
  TMDQueryObj* cliente = query_.DimObjects.FindByName("Cliente");
  ASSERT_NE(cliente, nullptr);
  EXPECT_EQ(cliente->JoinAttributes, TStringList{"main.Codigo"});
  EXPECT_TRUE(query_.FactObjects.AllHaveTable("Cliente"));
  universe_.Cliente->Attributes->Find("Codigo")->Virtual = true;
  EXPECT_EQ(ErrorOf([&] { Select("select Cliente.Nome, sum(Venda.Valor)"); }),
            std::string("Não foi possível encontrar uma ligação entre 'Venda' e 'Cliente'"_w));
}

TEST_F(LevelSelectTest, BadQueries) {
  struct Case {
    const char* query;
    std::string message;
  } cases[] = {
      {"select Nada.Campo", "Invalid dimension expression:Nada.Campo"},
      {"select abc", "Invalid dimension expression:abc"},
      {"select Cliente.Nada", "Attribute Cliente.Nada not found in Cliente"},
      {"select literal(Venda.Valor)", "Literal() function must have a constant parameter"},
      {"select Cliente.Nome, sum(Venda.Valor) where Cliente.UF = 'SP' or sum(Venda.Valor) > 1",
       std::string("Incompatibilidade de tipos detectada nas condições:\r\nNão é possível mesclar medidas e "
                   "atributos fora do nível do relatório usando a combinação lógica \"OU\""_w)},
      {"select Cliente.Nome where sum(Venda.Valor) > 1", "Referenced Fact attribute not found:sum(Venda.Valor)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Select(c.query); }), c.message) << c.query;
}

// The attributes a fact attribute's text names become hidden members of the
// query; they lend their values and never group the measure's rows.
TEST_F(LevelSelectTest, FactAttributesReferringToOthers) {
  TMDOAttribute& liquido = AddAttribute(*universe_.Venda, "Liquido", "${Valor} - ${Quantidade}", 6);
  EXPECT_EQ(Select("select Cliente.Nome, Venda.Quantidade, sum(Venda.Liquido)"),
            "select:MAIN CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
            "VENDA_VENDA_VENDA.QUANTIDADE as VENDA_QUANTIDADE,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR - VENDA_VENDA_VENDA.QUANTIDADE)) as SUM_VENDA_LIQUIDO_\r\n" +
                kJoinCliente + "\r\n group by CLIENTE_CLIENTE_CLIENTE.NOME,\r\nVENDA_VENDA_VENDA.QUANTIDADE");
  // Venda.Quantidade is a member already: only Venda.Valor is added.
  ASSERT_EQ(query_.GetMemberCount(), 4);
  TMDQueryMember& valor = query_.GetMember(3);
  EXPECT_TRUE(valor.IsFact());
  EXPECT_EQ(valor.Expression, "Venda.Valor");
  EXPECT_EQ(valor.ColumnName, "VENDA_VALOR");
  EXPECT_FALSE(valor.Visible);
  EXPECT_TRUE(valor.AutoAdded);
  EXPECT_TRUE(valor.TopLevel);
  std::string script;
  query_.Prepare(script);
  EXPECT_EQ(script.find("VENDA_VALOR"), std::string::npos) << script;
  liquido.SetFieldName("${Valor} - ${Nada}");
  EXPECT_NE(ErrorOf([&] { Select("select sum(Venda.Liquido)"); }).find("Nada"), std::string::npos);
}

}  // namespace
}  // namespace kuv::MDModel
