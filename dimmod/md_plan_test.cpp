// Planning and the whole script of a query over the sales universe: the
// main section alone, with comments and without filters, and measures
// computed in sub-levels.
#include "dimmod/md_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_compile_test_util.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

class PlanTest : public CompileTest {
 protected:
  // The client's state as a level of its own above the client.
  void AddStateLevel() {
    TMDOLevel& estado = universe_.Cliente->Levels->AddLevel();
    estado.Name = "estado";
    estado.KeyAttribute = "estado.Estado";
    TMDOAttribute& uf = universe_.Cliente->Attributes->AddAttribute("estado", "Estado", true);
    uf.SetFieldName("UF");
    uf.TableName = "CLIENTE";
    uf.TableKey = universe_.Cliente->Key + "%CLIENTE";
    uf.DataType = 1;
    uf.DataSize = 2;
  }
};

const std::string kWorkedExample =
    "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
    "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
    " from VENDA VENDA_VENDA_VENDA\r\n"
    " group by VENDA_VENDA_VENDA.SITUACAO;\r\n\r\n";

TEST_F(PlanTest, WorkedExampleIsTheWholeScript) {
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), kWorkedExample);
  query_.WithComments = true;
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), "//MAIN \r\n" + kWorkedExample);
  query_.WithComments = false;
  query_.NoFilter = true;
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), "#nofilter()\r\n" + kWorkedExample);
}

// The main level takes the grand total once per group of its dimensions.
TEST_F(PlanTest, GrandTotalIsComputedInASubLevel) {
  const int objects = universe_.Objects->Count();
  const int relations = universe_.Relations->Count();
  query_.WithComments = true;
  const std::string script = Script("select Venda.Situacao, sum(Venda.Valor){l: _top}");
  EXPECT_EQ(script,
            "//QUERY query_1\r\n"
            "#set(query_1,${#createtable(SUM_VENDA_VALOR__L__TOP_ double precision)});\r\n"
            "#private() insert into #replace(query_1) (SUM_VENDA_VALOR__L__TOP_)\r\n"
            "select:query_1 #null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR__L__TOP_\r\n"
            " from VENDA VENDA_VENDA_VENDA;\r\n\r\n\r\n\r\n"
            "//MAIN \r\n"
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(min(F_262559571.SUM_VENDA_VALOR__L__TOP_)) as SUM_VENDA_VALOR__L__TOP_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n"
            " inner join #replace(query_1) F_262559571 on 1=1\r\n"
            " group by VENDA_VENDA_VENDA.SITUACAO;\r\n\r\n");
  // The published level and its relations last only for the build.
  EXPECT_EQ(universe_.Objects->Count(), objects);
  EXPECT_EQ(universe_.Relations->Count(), relations);
}

// A grand total sends every measure to a sub-level grouped by level keys:
// the main level combines those rows again into its own groups.
TEST_F(PlanTest, MeasuresReadFromASubLevelAreCombinedIntoTheMainGroups) {
  // The published levels' aliases are hashes: each reads "F" here.
  const std::string script = std::regex_replace(
      Script("select Produto.Categoria, sum(Venda.Valor), count(Venda.Id), max(Venda.Valor), sum(Venda.Valor){l: _top}"),
      std::regex("F_[0-9]+"), "F");
  for (const char* item : {"#null_to_z(sum(F.SUM_VENDA_VALOR_)) as SUM_VENDA_VALOR_",
                           "#null_to_z(sum(F.COUNT_VENDA_ID_)) as COUNT_VENDA_ID_",
                           "#null_to_z(max(F.MAX_VENDA_VALOR_)) as MAX_VENDA_VALOR_"})
    EXPECT_NE(script.find(std::string("\n") + item), std::string::npos) << item << "\n" << script;
  EXPECT_NE(script.find("\r\n group by PRODUTO_PRODUTO_PRODUTO.CATEGORIA;"), std::string::npos) << script;
}

// The sub-level that reads the fact applies a condition on a fact attribute;
// the main level, reading only published levels and dimensions, leaves it.
TEST_F(PlanTest, AFactConditionIsAppliedWhereTheFactIsRead) {
  const std::string script = Script("select Produto.Categoria, sum(Venda.Valor){l: _top} where Venda.Situacao = 'A'");
  const size_t main = script.find("select:MAIN");
  ASSERT_NE(main, std::string::npos) << script;
  EXPECT_NE(script.find("VENDA_VENDA_VENDA.SITUACAO = 'A'"), std::string::npos) << script;
  EXPECT_LT(script.find("VENDA_VENDA_VENDA.SITUACAO = 'A'"), main) << script;
  EXPECT_EQ(script.find("SITUACAO", main), std::string::npos) << script;
}

TEST_F(PlanTest, MeasuresWithTheSameLevelsShareOneSubLevel) {
  const std::string script =
      Script("select Cliente.Nome, sum(Venda.Valor){l: _top}, sum(Venda.Quantidade){l: _top}{f: Venda.Situacao = 'A'}");
  EXPECT_NE(script.find("select:query_1 #null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR__L__TOP_,\r\n"
                        "#null_to_z(sum(#if(VENDA_VENDA_VENDA.SITUACAO = 'A',VENDA_VENDA_VENDA.QUANTIDADE,null)))"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("query_2"), std::string::npos) << script;
}

TEST_F(PlanTest, ALevelTakesAtMost21MeasuresWithConditions) {
  std::string text = "select Cliente.Nome";
  for (int i = 0; i < 22; ++i)
    text += ", sum(Venda.Valor){l: _top}{f: Venda.Quantidade = " + std::to_string(i) + "}";
  const std::string script = Script(text);
  // The column definitions of each level's work table.
  auto columns = [&](const std::string& level) {
    const std::string opener = "#set(" + level + ",${#createtable(";
    const size_t at = script.find(opener);
    if (at == std::string::npos) return -1;
    const size_t from = at + opener.size();
    const std::string list = script.substr(from, script.find(")})", from) - from);
    return static_cast<int>(std::count(list.begin(), list.end(), ',')) + 1;
  };
  EXPECT_EQ(columns("query_1"), 21) << script;
  EXPECT_EQ(columns("query_2"), 1) << script;
}

TEST_F(PlanTest, UnionPartsFillTheContinuationLevel) {
  const std::string script = Script("select Cliente.Nome, union(sum(Venda.Valor), sum(Venda.Quantidade))");
  // Both parts fill the level's work table at the query's own grouping; the
  // main select joins it by name and keeps one row of each.
  const std::string part = " from VENDA VENDA_VENDA_VENDA\r\n"
                           " inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
                           "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE\r\n"
                           " group by CLIENTE_CLIENTE_CLIENTE.NOME;\r\n";
  for (const std::string& select : {std::string("select:query_1 CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
                                                "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as F_3734678523\r\n"),
                                    std::string("select:uq_query_1 CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
                                                "#null_to_z(sum(VENDA_VENDA_VENDA.QUANTIDADE)) as F_3734678523\r\n")})
    EXPECT_NE(script.find("insert into #replace(query_1) (CLIENTE_NOME,F_3734678523)\r\n" + select + part),
              std::string::npos)
        << script;
  EXPECT_NE(script.find("select:MAIN  DISTINCT CLIENTE_CLIENTE_CLIENTE.NOME as CLIENTE_NOME,\r\n"
                        "#null_to_z(F_262559571.F_3734678523) as F_3734678523\r\n"
                        " from #replace(query_1) F_262559571\r\n"
                        " inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
                        "F_262559571.CLIENTE_NOME=CLIENTE_CLIENTE_CLIENTE.NOME;"),
            std::string::npos)
      << script;
  // With comments the sub-level's section is named and its parts are told apart.
  query_.WithComments = true;
  const std::string commented = Script("select Cliente.Nome, union(sum(Venda.Valor), sum(Venda.Quantidade))");
  EXPECT_EQ(commented.rfind("//QUERY query_1\r\n", 0), 0u) << commented;
  const size_t chain = commented.find(";\r\n//UNION ALL\r\n");
  ASSERT_NE(chain, std::string::npos) << commented;
  EXPECT_LT(commented.find("select:query_1 "), chain) << commented;
  EXPECT_GT(commented.find("select:uq_query_1 "), chain) << commented;
  EXPECT_LT(chain, commented.find("//MAIN \r\n")) << commented;
}

// A client's state as a level of its own above the client: a sub-level
// grouped by it joins the client table through the state, which repeats
// each of its rows once per client of the state. Its sums are added up
// again from a select that keeps one row of each.
TEST_F(PlanTest, ALevelJoinedThroughACoarserLevelsKeyIsReadOnce) {
  AddStateLevel();
  const std::string script = Script("select Cliente.Estado, sum(Venda.Valor), sum(Venda.Valor){l: _top}");
  EXPECT_NE(script.find(" group by CLIENTE_CLIENTE_CLIENTE.UF;"), std::string::npos) << script;
  EXPECT_NE(script.find("F_262559571.CLIENTE_ESTADO=CLIENTE_CLIENTE_CLIENTE.UF"), std::string::npos) << script;
  EXPECT_NE(script.find("select:MAIN  DISTINCT CLIENTE_CLIENTE_CLIENTE.UF as CLIENTE_ESTADO,"), std::string::npos) << script;
  EXPECT_NE(script.find("sum(#viewname().SUM_VENDA_VALOR_)"), std::string::npos) << script;
}

// A measure at a page's break level is planned as one at the break's
// attribute: the levels built apart know the break too (else the measure
// became a grand total joined to every client).
TEST_F(PlanTest, AMeasureAtTheBreakLevelGroupsByTheBreaksAttributes) {
  AddStateLevel();
  auto script = [&](const std::string& level) {
    std::string text = Script("select Cliente.Nome, Cliente.Estado, sum(Venda.Valor), sum(Venda.Valor){l: " + level + "}");
    const std::string column = query_.GetMember(3).ColumnName;
    for (size_t at = text.find(column); at != std::string::npos; at = text.find(column, at))
      text.replace(at, column.size(), "LEVEL_SUM");
    return text;
  };
  const std::string named = script("Cliente.Estado");
  query_.AddSpecialLevelAttrs("_break", {"Cliente.Estado"});
  EXPECT_EQ(script("_break"), named);
  EXPECT_EQ(named.find("on 1=1"), std::string::npos) << named;
}

// Averages, distinct counts and lists cannot be combined again from the
// level keys: beside a grand total they are computed at the query's own
// grouping and the main select takes their one value per group.
TEST_F(PlanTest, MeasuresThatDoNotCombineAreComputedAtTheQuerysGrouping) {
  struct TCase {
    std::string Function, Sql, Column;
  };
  for (const auto& [function, sql, column] : std::vector<TCase>{
           {"avg", "#null_to_z(avg(cast(VENDA_VENDA_VENDA.VALOR as double precision)))", "AVG_VENDA_VALOR_"},
           {"countd", "#null_to_z(count(distinct VENDA_VENDA_VENDA.VALOR))", "COUNTD_VENDA_VALOR_"},
           // A list of numbers is text: no zero for a group without values.
           {"list", "list(distinct VENDA_VENDA_VENDA.VALOR)", "LIST_VENDA_VALOR_"}}) {
    const std::string script =
        Script("select Cliente.UF, " + function + "(Venda.Valor), sum(Venda.Valor){l: _top}");
    EXPECT_NE(script.find("select:query_1 CLIENTE_CLIENTE_CLIENTE.UF as CLIENTE_UF,"), std::string::npos) << script;
    EXPECT_NE(script.find("\r\n" + sql + " as " + column + "\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" group by CLIENTE_CLIENTE_CLIENTE.UF;"), std::string::npos) << script;
    EXPECT_NE(script.find("min(F_262559571." + column + ")"), std::string::npos) << script;
    EXPECT_NE(script.find("F_262559571.CLIENTE_UF=CLIENTE_CLIENTE_CLIENTE.UF"), std::string::npos) << script;
    EXPECT_EQ(script.find("VENDA_VENDA_VENDA.CLIENTE as"), std::string::npos) << script;
  }
  // Inside a nested aggregate the average is taken per client, the maximum per state.
  const std::string nested = Script("select Cliente.UF, max(avg(Venda.Valor))");
  EXPECT_NE(nested.find("VENDA_VENDA_VENDA.CLIENTE as CLIENTE_MAIN_CODIGO"), std::string::npos) << nested;
  EXPECT_NE(nested.find(" group by VENDA_VENDA_VENDA.CLIENTE"), std::string::npos) << nested;
}

TEST_F(PlanTest, PlanDeeperThan100LevelsIsRefused) {
  const std::string text = "select Cliente.Nome, sum(Venda.Valor){l: _top}";
  query_.PlanLevel = 99;
  query_.SetName("deep");
  EXPECT_NE(Script(text).find("insert into #replace(query_1)"), std::string::npos);
  query_.PlanLevel = 100;
  EXPECT_EQ(ErrorOf([&] { Script(text + " "); }),
            std::string("Não foi possível criar um plano para a consulta solicitada (nível do plano maior que 100)."_w));
  // The failed build was ended and its published level purged.
  EXPECT_EQ(query_.Session->BusyCount, 0);
  EXPECT_EQ(universe_.Objects->FindByName("query_1"), nullptr);
}

// A measure with a grouping entry is computed alone in a sub-level, which
// joins its grouping level (the extreme per group of the query's own
// dimensions) on the compared attribute; the main select reads no grouping
// level.
TEST_F(PlanTest, AGroupingMeasureJoinsItsGroupingLevelOnTheExtreme) {
  const int objects = universe_.Objects->Count();
  const int relations = universe_.Relations->Count();
  const std::string largest = "count(Venda.Id){l: >Venda.Valor}";
  const std::string smallest = "count(Venda.Id){l: <Venda.Valor}";
  const std::string script = Script("select Cliente.Nome, sum(Venda.Valor), " + largest + ", " + smallest);
  const size_t main = script.find("select:MAIN ");
  ASSERT_NE(main, std::string::npos) << script;
  std::vector<std::string> levels;
  for (const auto& [measure, extreme] : {std::pair{largest, "MAX_VENDA_VALOR_"}, std::pair{smallest, "MIN_VENDA_VALOR_"}}) {
    std::smatch grouping;
    const std::regex pattern("#set\\(flt_(query_\\d+)_" + query_.Translate(measure) +
                             ",\\$\\{#createtable\\(CLIENTE_NOME varchar\\(60\\)," + extreme + " double precision\\)\\}\\);");
    ASSERT_TRUE(std::regex_search(script, grouping, pattern)) << measure << "\n" << script;
    const size_t at = static_cast<size_t>(grouping.position(0));
    EXPECT_EQ(script.find(grouping.str(0), at + 1), std::string::npos) << "written once per build:\n" << script;
    const size_t level = script.find("#set(" + grouping.str(1) + ",");
    EXPECT_LT(at, level) << script;
    const size_t join = script.find("." + std::string(extreme) + "=VENDA_VENDA_VENDA.VALOR", level);
    EXPECT_LT(join, main) << script;
    levels.push_back(grouping.str(1));
  }
  EXPECT_NE(levels[0], levels[1]);
  EXPECT_EQ(script.find("flt_", main), std::string::npos) << script;
  EXPECT_EQ(universe_.Objects->Count(), objects);
  EXPECT_EQ(universe_.Relations->Count(), relations);
}

TEST_F(PlanTest, AGroupingEntryInANestedExpressionIsRefusedAndLeavesTheUniverseAsItWas) {
  const int objects = universe_.Objects->Count();
  const int relations = universe_.Relations->Count();
  EXPECT_EQ(ErrorOf([&] { Script("select Cliente.UF, max(sum(Venda.Valor)){l: >Venda.Valor}"); }),
            "Can not create a Grouping Measure in nested expressions");
  EXPECT_EQ(query_.Session->BusyCount, 0);
  EXPECT_EQ(universe_.Objects->Count(), objects);
  EXPECT_EQ(universe_.Relations->Count(), relations);
}

// "in collection(...)" reads the rows of a lookup work table the script
// fills before the main select; "not in" tests that no row matches.
TEST_F(PlanTest, CollectionConditionsReadALookup) {
  const std::string call = "collection(Cliente.UF = 'SP')";
  const std::string script = Script("select Cliente.Nome, sum(Venda.Valor) where Cliente.Codigo in " + call);
  const std::string lookup = "lkp_COLLECTION__CLIENTE_UF__SP___";
  const std::string key = "#replace(" + lookup + ").CLIENTE_CODIGO";
  EXPECT_EQ(script.find("#set(" + lookup + ",${#createtable(CLIENTE_CODIGO int)});\r\n"), 0u) << script;
  EXPECT_NE(script.find("insert into #replace(" + lookup + ") (CLIENTE_CODIGO)\r\n"
                        "select:" + lookup + " CLIENTE_CLIENTE_CLIENTE.CLIENTE as CLIENTE_CODIGO\r\n"
                        " from CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n where \r\n((CLIENTE_CLIENTE_CLIENTE.UF = 'SP'));"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find(" where \r\n(exists (select " + key + " from #replace(" + lookup + ") where " + key +
                        "=VENDA_VENDA_VENDA.CLIENTE))"),
            std::string::npos)
      << script;
  EXPECT_LT(script.find("#set(" + lookup), script.find("select:MAIN")) << script;
  EXPECT_NE(Script("select Cliente.Nome, sum(Venda.Valor) where Cliente.Codigo not in " + call)
                .find("(not exists (select " + key),
            std::string::npos);
  struct Case {
    const char* condition;
    const char* message;
  } errors[] = {
      {"Cliente.Codigo in collection(Cliente.UF = 'SP') || Cliente.Nome",
       "List functions can not be mixed with expressions"},
      {"Cliente.Codigo = collection(Cliente.UF = 'SP')", "Operator not supported in composesq()"},
  };
  for (const Case& c : errors)
    EXPECT_EQ(ErrorOf([&] { Script(std::string("select Cliente.Nome, sum(Venda.Valor) where ") + c.condition); }),
              c.message)
        << c.condition;
}

TEST_F(PlanTest, AFailedPlanEndsOnlyTheBuildsItBegan) {
  // The measure level names an attribute the universe lacks: planning fails
  // before it begins a build, inside a build its caller began.
  query_.Session->BeginBuild();
  EXPECT_EQ(ErrorOf([&] { Script("select Cliente.Nome, sum(Venda.Valor){l: Cliente.Nada}"); }),
            std::string("O atributo Cliente.Nada não foi encontrado"_w));
  EXPECT_EQ(query_.Session->BusyCount, 1);
  query_.Session->EndBuild();
}


// An expression over measures computed below: the main select combines each
// copy again into its groups and writes the expression over them as a column.
TEST_F(PlanTest, AnExpressionOverMeasuresIsAColumnOfTheRegroupedCopies) {
  const std::string script = Script("select Produto.Categoria, sum(Venda.Valor) / count(Venda.Id)");
  const std::string main = script.substr(script.find("select:MAIN "));
  std::smatch alias;
  ASSERT_TRUE(std::regex_search(main, alias, std::regex("sum\\((F_\\d+)\\.SUM_VENDA_VALOR_\\)"))) << script;
  const std::string f = alias.str(1);
  EXPECT_NE(main.find("#null_to_z(sum(" + f + ".COUNT_VENDA_ID_)) as COUNT_VENDA_ID_"), std::string::npos) << main;
  EXPECT_NE(main.find("cast(#null_to_z(sum(" + f + ".SUM_VENDA_VALOR_)) as double precision) / cast(#null_to_z(sum(" + f +
                      ".COUNT_VENDA_ID_)) as double precision) as " +
                      query_.Translate("sum(Venda.Valor) / count(Venda.Id)")),
            std::string::npos)
      << main;
  EXPECT_NE(main.find(" group by PRODUTO_PRODUTO_PRODUTO.CATEGORIA;"), std::string::npos) << main;
}

// A condition on an expression over measures is read after grouping.
TEST_F(PlanTest, AConditionOnAMeasureExpressionIsAHavingCondition) {
  const std::string script =
      Script("select Produto.Categoria, sum(Venda.Valor) where sum(Venda.Valor) / count(Venda.Id) > 55");
  EXPECT_NE(script.find(" having \r\n((#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) / #null_to_z(count(VENDA_VENDA_VENDA.VENDA))) > 55);"),
            std::string::npos)
      << script;
}

// Queries the compiler refuses, with the message each gets.
TEST_F(PlanTest, RefusedQueries) {
  const std::string mixed(std::string_view("Uma consulta sem fatos não pode misturar dimensões:"_w));
  const struct {
    const char* query;
    std::string message;
  } cases[] = {
      // Which fact would link a dimension's measure to another dimension is a guess.
      {"select Produto.Categoria, countd(Cliente.UF)", mixed + "Produto,Cliente"},
      {"select Cliente.UF, count(Produto.Codigo)", mixed + "Cliente,Produto"},
      {"select Cliente.Nome, sum(Venda.Valor){f: sum(Venda.Quantidade) > 1}",
       "Can not accept aggregated members in condition"},
      {"select Cliente.Nome, sum(Venda.Valor) where Venda.Nada = 1",
       "Error building condition: Attribute Venda.Nada could not be found"},
      {"select Cliente.Nome, sum(Venda.Valor), sum(Venda.Quantidade){f: sum(Venda.Valor) > 1}",
       "Measure conditions can not reference other measures"},
      {"select Cliente.Nome, sum(Nada.Valor)",
       std::string("Error reading datatype from attribute Nada.ValorO atributo Nada.Valor não foi encontrado"_w)},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { Script(c.query); }), c.message) << c.query;
  // A grouping entry compares with ">" or "<" the facts of the measure's own object.
  const std::string grouping = "select Cliente.Nome, count(Venda.Id){l: >Venda.Valor}";
  auto refused = [&](const std::function<void(TMDQueryMember&)>& change) {
    query_.SetQueryText(grouping);
    change(*query_.FindMember(query_.Translate("count(Venda.Id){l: >Venda.Valor}")));
    std::string script;
    return ErrorOf([&] { query_.Prepare(script); });
  };
  EXPECT_EQ(refused([](TMDQueryMember& m) { m.MeasureLevels.Item(0).Direction = "="; }), "Grouping = not supported");
  EXPECT_EQ(refused([](TMDQueryMember& m) { m.ValueText = "Produto.Codigo"; }),
            "Error! Fact Produto not found in Sub MDQuery");
  // With a fact named, the dimension's measure is read through it.
  EXPECT_EQ(ErrorOf([&] { Script("select Produto.Categoria, countd(Cliente.UF), sum(Venda.Valor)"); }), "(no error)");
}



// The universe changed by the fixture, then the refusal of the query over it.
std::string RefusalOver(const std::function<void(TSalesUniverse&)>& change, const std::string& text) {
  TSalesUniverse universe;
  change(universe);
  TMDProcessor query;
  query.SetUniverse(&universe);
  std::string script;
  return ErrorOf([&] {
    query.SetQueryText(text);
    query.Prepare(script);
  });
}

TEST(PlanRefusalTest, UniversesTheQueryCannotBeBuiltOver) {
  // A store no fact reaches.
  auto store = [](TSalesUniverse& u) {
    u.AddTableObject("Loja", mtDim, "LOJA", {{"Codigo", "LOJA", 3, 0}, {"Nome", "NOME", 1, 60}}, "Codigo");
  };
  // Two dimensions whose names share a prefix no object bears.
  auto chain = [](TSalesUniverse& u) {
    u.AddTableObject("Rede.Cidade", mtDim, "REDE_CIDADE", {{"Nome", "NOME", 1, 60}}, "Nome", "RedeCidade");
    u.AddTableObject("Rede.Regiao", mtDim, "REDE_REGIAO", {{"Nome", "NOME", 1, 60}}, "Nome", "RedeRegiao");
  };
  // A second object named like the client or the sale, holding another attribute.
  auto region = [](TSalesUniverse& u) {
    u.AddTableObject("Cliente", mtDim, "CLIENTE_REGIAO", {{"UF", "UF", 1, 2}, {"Regiao", "REGIAO", 1, 20}}, "UF",
                     "ClienteRegiao");
  };
  auto goal = [](TSalesUniverse& u) {
    u.AddTableObject("Venda", mtFact, "VENDA_META", {{"Cliente", "CLIENTE", 3, 0}, {"Meta", "META", 6, 0}}, "Cliente",
                     "VendaMeta");
    u.Relate("VendaMeta$VendaMeta.Cliente", "Cliente$Cliente.Codigo", "N-1");
  };
  // An attribute of a declared type whose table the object does not hold.
  auto lost_table = [](TSalesUniverse& u) {
    TMDOAttribute& discount = u.Venda->Attributes->AddAttribute("main", "Desconto", true);
    discount.SetFieldName("DESCONTO");
    discount.TableName = "DESCONTO";
    discount.TableKey = u.Venda->Key + "%DESCONTO";
    discount.DataType = 6;
  };
  // A virtual attribute: it has a type but no column to read.
  auto segment = [](TSalesUniverse& u) {
    TMDOAttribute& segment = u.Cliente->Attributes->AddAttribute("main", "Segmento", true);
    segment.TableName = "CLIENTE";
    segment.TableKey = u.Cliente->Key + "%CLIENTE";
    segment.DataType = 1;
    segment.Virtual = true;
  };
  const std::string below(std::string_view(
      "O atributo Loja.Nome não pode ser utilizado como condição, pois seu nível está abaixo do utilizado na consulta."_w));
  const struct {
    std::function<void(TSalesUniverse&)> change;
    const char* query;
    std::string message;
  } cases[] = {
      // The condition would be lost: the sales are summed unfiltered.
      {store, "select Cliente.UF, sum(Venda.Valor) where Loja.Nome = 'A'", below},
      {store, "select Cliente.UF, sum(Venda.Valor){l: _top} where Loja.Nome = 'A'", below},
      {segment, "select Cliente.UF, sum(Venda.Valor) where Cliente.Segmento = 'A'",
       "Can not bind attribute: The attribute Cliente.Segmento can not be used as a filter because it is not at the "
       "query level."},
      {chain, "select RedeCidade.Nome, RedeRegiao.Nome", "MD Object Rede not found in universe"},
      {region, "select Cliente.Nome, ClienteRegiao.Regiao", "No compatible object for Cliente"},
      {goal, "select Venda.Situacao, VendaMeta.Meta",
       std::string("Não foi possível encontrar um objeto Venda compatível com os atributos: "_w) +
           "main.Meta,main.Situacao ligado a:\r\nVenda"},
      {lost_table, "select Cliente.Nome, sum(Venda.Desconto)", "Table Venda$Venda%DESCONTO not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOver(c.change, c.query), c.message) << c.query;
  // Where the objects agree, the same queries build.
  EXPECT_EQ(RefusalOver(goal, "select Cliente.Nome, sum(Venda.Valor), sum(VendaMeta.Meta)"), "(no error)");
}

// Binding checks that the member's object is the query object's or one of
// the universe's: a member changed after the query was read is refused.
TEST_F(PlanTest, BindingRefusesAMemberOfNoObject) {
  query_.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  TMDQueryMember& member = *query_.FindMember(query_.Translate("sum(Venda.Valor)"));
  member.MDO = nullptr;
  member.ObjectName = "Nada";
  TMDQueryObj fact(&query_, "Venda");
  EXPECT_EQ(ErrorOf([&] { member.Bind(&fact); }),
            "Logical error! Member object (dimension) Nada not found in binding process");
}

// Sales values are NUMERIC(15,2) in the database while the object file
// declares them "Float": the work tables that carry them between steps keep
// the column's 2 decimals, so a sum read back from a sub-level still has its
// cents. Averages and counts are no values of the column and keep their types.
TEST_F(PlanTest, WorkTablesKeepTheScaleOfExactColumns) {
  universe_.AddTableObject("Devolucao", mtFact, "DEVOLUCAO",
                           {{"Id", "DEVOLUCAO", 3, 0}, {"Cliente", "CLIENTE", 3, 0}, {"Valor", "VALOR", 6, 0}}, "Id");
  universe_.Relate("Devolucao$Devolucao.Cliente", "Cliente$Cliente.Codigo", "N-1");
  // Descriptions are kept per process and data source: this one's are its own.
  universe_.DataSource = "exact_scale";
  for (const char* table : {"VENDA", "DEVOLUCAO"})
    for (TTestColumn& column : universe_.Columns[table])
      if (column.Name == "VALOR") column.Decimals = 2;
  universe_.Venda->Attributes->AttributeByName("Valor").DataType = 6;
  const std::string sum = "SUM_VENDA_VALOR__L__TOP_";
  struct Case {
    std::string query;
    std::string expected;
  } cases[] = {
      {"select Venda.Situacao, sum(Venda.Valor){l: _top}", "#createtable(" + sum + " numeric(18,2))"},
      {"select Venda.Situacao, max(Venda.Valor){l: _top}", "#createtable(MAX_VENDA_VALOR__L__TOP_ numeric(18,2))"},
      {"select Venda.Situacao, avg(Venda.Valor){l: _top}", "#createtable(AVG_VENDA_VALOR__L__TOP_ double precision)"},
      {"select Venda.Situacao, count(Venda.Valor){l: _top}", "#createtable(COUNT_VENDA_VALOR__L__TOP_ int)"},
      // The level's rows read again by the main select: the published level's column keeps the scale too.
      {"select Cliente.Nome, sum(Venda.Valor){l: _top}, sum(Venda.Valor) / sum(Venda.Quantidade)",
       "#createtable(" + sum + " numeric(18,2))"},
      // Two facts: each select's placeholder for the other's measure is typed like it.
      {"select Cliente.Nome, sum(Venda.Valor), sum(Devolucao.Valor)",
       "cast(null as numeric(18,2)) as SUM_DEVOLUCAO_VALOR_"},
      {"select Cliente.Nome, sum(Venda.Valor), sum(Devolucao.Valor)", "cast(null as numeric(18,2)) as SUM_VENDA_VALOR_"},
  };
  for (const Case& c : cases) {
    const std::string script = Script(c.query);
    EXPECT_NE(script.find(c.expected), std::string::npos) << c.query << "\n" << script;
  }
}

}  // namespace
}  // namespace kuv::MDModel
