// The query processor: query texts into members, preparing and building
// the script, names, lookups of members, period bounds.
#include "dimmod/md_processor.h"

#include <gtest/gtest.h>

#include "dimmod/md_model_test_util.h"
#include "dimmod/md_query_text.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv::MDModel {
namespace {

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { query_.SetUniverse(&universe_); }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

TEST_F(ProcessorTest, QueryTextMakesDimensionAndFactMembers) {
  query_.SetQueryText(
      "select Cliente.Nome as Quem, sum(Venda.Valor), sum(Venda.Valor) * 2, Cliente.Nome || 'x', 'abc'");
  ASSERT_EQ(query_.GetMemberCount(), 5);
  EXPECT_EQ(query_.DimMembers.size(), 3u);
  EXPECT_EQ(query_.FactMembers.size(), 2u);
  const TMDQueryMember& nome = query_.GetMember(0);
  EXPECT_FALSE(nome.IsFact());
  EXPECT_EQ(nome.Alias, "Quem");
  EXPECT_EQ(nome.ColumnName, "CLIENTE_NOME");
  EXPECT_TRUE(query_.GetMember(1).IsFact());
  EXPECT_TRUE(query_.GetMember(2).IsFact());  // an expression over measures
  EXPECT_FALSE(query_.GetMember(3).IsFact());  // an attribute mixed with a constant
  EXPECT_EQ(query_.QueryKind, 0);
  EXPECT_FALSE(query_.Distinct);
}

TEST_F(ProcessorTest, TheSameTextOnlyUnprepares) {
  std::string script;
  query_.SetQueryText("select Venda.Situacao");
  query_.Prepare(script);
  EXPECT_TRUE(query_.Prepared);
  EXPECT_EQ(script, "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO\r\n from VENDA VENDA_VENDA_VENDA;\r\n\r\n");
  TMDQueryMember* first = &query_.GetMember(0);
  query_.SetQueryText("select Venda.Situacao");
  EXPECT_FALSE(query_.Prepared);
  EXPECT_EQ(&query_.GetMember(0), first);
  query_.WithComments = true;
  query_.Prepare(script);
  EXPECT_EQ(script.substr(0, 9), "//MAIN \r\n");
}

TEST_F(ProcessorTest, FailuresLeaveTheScript) {
  std::string script;
  query_.SetQueryText("select Venda.Situacao");
  query_.Prepare(script);
  const std::string before = query_.Script;
  query_.SetQueryText("select Cliente.Nome, Produto.Nome");
  std::string failed = "untouched";
  EXPECT_NE(ErrorOf([&] { query_.Prepare(failed); }), "(no error)");
  EXPECT_EQ(failed, "untouched");
  EXPECT_EQ(query_.Script, before);
  EXPECT_TRUE(query_.Prepared);
  EXPECT_FALSE(query_.Preparing);
  query_.SetQueryText("delete Venda where Venda.Situacao = 'Aberta'");
  EXPECT_EQ(query_.QueryKind, 2);
  EXPECT_EQ(ErrorOf([&] { query_.Prepare(failed); }), std::string("Consulta delete não suportada pelo compilador"_w));
  TMDProcessor unbound;
  EXPECT_EQ(ErrorOf([&] { unbound.SetQueryText("select x"); }),
            std::string("Não foi associado um universo à query multidimensional"_w));
  EXPECT_EQ(ErrorOf([&] { query_.AddDimMember().SetExpression(""); }), std::string("Expressão em branco"_w));
}

TEST_F(ProcessorTest, ABuildEndsWithItsSubQueriesFreed) {
  std::string script;
  query_.SetQueryText("select Cliente.Nome where exists Venda");
  query_.Prepare(script);
  EXPECT_NE(script.find("exists (select 1 as"), std::string::npos) << script;
  EXPECT_TRUE(query_.Lookups.empty());
}

TEST_F(ProcessorTest, HiddenMembersOfAnEarlierPrepareDoNotLinger) {
  // A condition on an attribute the query does not return adds a hidden
  // dimension member; once the condition is gone so must the member be,
  // or the level keeps reading (and grouping by) the old attribute.
  std::string script;
  query_.SetQueryText("select Venda.Situacao, sum(Venda.Valor)");
  query_.SetConditionText("Cliente.UF = 'SP'");
  query_.Prepare(script);
  EXPECT_NE(script.find("CLIENTE"), std::string::npos) << script;
  query_.SetConditionText("Venda.Situacao = 'A'");
  query_.Changed();
  query_.Prepare(script);
  EXPECT_EQ(script.find("CLIENTE"), std::string::npos) << script;
  EXPECT_EQ(query_.GetMemberCount(), 2);
  // The same text again keeps the query's members and drops the hidden ones.
  query_.SetConditionText("Cliente.UF = 'SP'");
  query_.Changed();
  query_.Prepare(script);
  query_.SetQueryText("select Venda.Situacao, sum(Venda.Valor)");
  query_.SetConditionText("");
  query_.Changed();
  query_.Prepare(script);
  EXPECT_EQ(script.find("CLIENTE"), std::string::npos) << script;
}

TEST_F(ProcessorTest, RepeatedDimensionExpressionReplacesTheOther) {
  query_.SetQueryText("select Cliente.Nome, cliente.nome");
  EXPECT_EQ(query_.GetMemberCount(), 1);
  query_.AllowDuplicates = true;
  query_.SetQueryText("select Cliente.Nome, cliente.nome, sum(Venda.Valor)");
  EXPECT_EQ(query_.GetMemberCount(), 3);
}

TEST_F(ProcessorTest, NamesAndMemberLookups) {
  EXPECT_EQ(query_.GetQueryName(":"), "MAIN");
  query_.PlanLevel = 1;
  EXPECT_EQ(query_.GetQueryName(":"), "");
  query_.SetName("lvl");
  query_.NamePrefix = "p_";
  EXPECT_EQ(query_.GetQueryName(":"), ":p_lvl");
  query_.Anonymous = true;
  EXPECT_EQ(query_.GetQueryName(":"), "");

  query_.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  EXPECT_EQ(query_.FindMember("cliente_nome"), &query_.GetMember(0));
  // Only ASCII letters fold: an accented letter of another case differs.
  query_.GetMember(0).ColumnName = std::string("AÇÃO"_w);
  EXPECT_EQ(query_.FindMember(std::string("ação"_w)), nullptr);
  EXPECT_EQ(query_.FindMember(std::string("aÇÃo"_w)), &query_.GetMember(0));
  EXPECT_EQ(query_.GetMemberColumn("SUM(venda.valor)"), "SUM_VENDA_VALOR_");
  EXPECT_EQ(ErrorOf([&] { query_.GetMemberColumn("Produto.Nome"); }), "Member Produto.Nome not found");
  EXPECT_EQ(query_.FindMemberByAttribute("Cliente.Nome"), &query_.GetMember(0));
  EXPECT_EQ(query_.FindMemberByAttribute("Venda.Valor"), nullptr);

  TStringList values;
  query_.GetSpecialLevelAttrs("_top", values);
  EXPECT_TRUE(values.empty());
  query_.GetSpecialLevelAttrs("~", values);
  EXPECT_TRUE(values.empty());
  query_.GetSpecialLevelAttrs("Cliente.UF", values);
  EXPECT_EQ(values, TStringList{"Cliente.UF"});
  query_.AddSpecialLevelAttrs("_TOP", {"a", "b"});
  query_.GetSpecialLevelAttrs("_top", values);
  EXPECT_EQ(values, (TStringList{"a", "b"}));
}

// A page's break and line levels travel to the server as text: a line per
// level, its expressions after tabs.
TEST_F(ProcessorTest, SpecialLevelsTravelAsText) {
  const std::string text = "_break\tCliente.UF\tProduto.Categoria\n_line\tCliente.Nome\n_break\n";
  AddSpecialLevels(query_, text);
  TStringList values;
  query_.GetSpecialLevelAttrs("_BREAK", values);
  EXPECT_EQ(values, (TStringList{"Cliente.UF", "Produto.Categoria"}));
  query_.GetSpecialLevelAttrs("_line", values);
  EXPECT_EQ(values, TStringList{"Cliente.Nome"});
  EXPECT_EQ(SpecialLevelsText(query_), text);
  EXPECT_EQ(SpecialLevelsText(TMDProcessor()), "");
  TMDProcessor other;
  AddSpecialLevels(other, "");
  EXPECT_TRUE(other.SpecialLevelAttrs.empty());
  // Only the page's two levels can be sent; what cannot travel is refused.
  EXPECT_EQ(ErrorOf([&] { AddSpecialLevels(other, "_top\tCliente.UF\n"); }), std::string("Nível especial inválido: _top"_w));
  EXPECT_EQ(ErrorOf([&] { AddSpecialLevels(other, "Cliente.UF\n"); }),
            std::string("Nível especial inválido: Cliente.UF"_w));
  EXPECT_TRUE(other.SpecialLevelAttrs.empty());
  other.AddSpecialLevelAttrs("_line", {"a\tb"});
  EXPECT_EQ(ErrorOf([&] { SpecialLevelsText(other); }), std::string("Expressão de nível especial inválida: a\tb"_w));
}

TEST_F(ProcessorTest, UsedObjectsAreTheDimensionMembersObjects) {
  query_.SetQueryText("select Cliente.Nome, Produto.Nome, Cliente.UF, 'abc', sum(Venda.Valor)");
  TStringSet names;
  names.Add("CLIENTE");
  query_.AddUsedObjects(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "CLIENTE");
  EXPECT_EQ(names.Strings(1), "Produto");
}

// The measures a compilation adds to the query are summarised by their
// level: the grand total as a computed value (6), not as their plain column.
TEST_F(ProcessorTest, CopiedMeasuresTakeTheirLevelKind) {
  query_.SetQueryText("select Cliente.UF, sum(Venda.Valor) / sum(Venda.Valor){l: _top}");
  std::string script;
  query_.Prepare(script);
  int copied = 0;
  for (TMDQueryMember* member : query_.Members) {
    if (!member->AutoAdded || !member->IsFact()) continue;
    ++copied;
    const bool top = member->Expression.find("_TOP") != std::string::npos;
    EXPECT_EQ(member->SummaryKind, top ? 6 : 1) << member->Expression;
  }
  EXPECT_EQ(copied, 2) << script;
}

TEST_F(ProcessorTest, SameAsNeedsBothTests) {
  TMDProcessor other;
  other.SetUniverse(&universe_);
  query_.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
  other.SetQueryText("select Cliente.UF, count(Venda.Id)");
  EXPECT_TRUE(query_.SameAs(other));
  other.NoLevelConditions = false;
  EXPECT_FALSE(query_.SameAs(other));
  other.NoLevelConditions = true;
  other.SetQueryText("select Cliente.UF");
  EXPECT_FALSE(query_.SameAs(other));
}

// An aggregate where a dimension is expected (as a report item of
// dimension type) is refused by name; whatever members were made before the
// refusal, no member reaches itself through its sub-members, and comparing
// the query with another one ends.
TEST_F(ProcessorTest, AnAggregateIsRefusedAsADimension) {
  for (const std::string text : {"sum(Venda.Valor)", "sum(sum(sum(Venda.Valor)))", "sum(Venda.Valor, Cliente.UF)",
                                 "Cliente.UF || sum(Venda.Valor)", "count(Venda.Id) * 2"}) {
    SCOPED_TRACE(text);
    TMDProcessor query;
    query.SetUniverse(&universe_);
    query.SetQueryText("select Cliente.Nome, sum(Venda.Valor)");
    EXPECT_EQ(ErrorOf([&] { query.AddDimMember().SetExpression(text); }),
              std::string("A expressão \""_w) + text + std::string("\" é uma agregação e não pode ser usada como dimensão"_w));
    EXPECT_TRUE(query.SameAs(query));
  }
}

// A member that would reach itself through sub-members is not linked, so
// the walks over sub-members (comparing two queries among them) end.
TEST_F(ProcessorTest, SubMembersNeverFormACycle) {
  TMDQueryMember& nome = query_.AddDimMember();
  nome.SetExpression("Cliente.Nome");
  TMDQueryMember& uf = query_.AddDimMember();
  uf.SetExpression("Cliente.UF");
  uf.AddSubMember(nome);
  const std::string circular("Referência circular entre as expressões "_w);
  EXPECT_EQ(ErrorOf([&] { nome.AddSubMember(uf); }), circular + "Cliente.Nome e Cliente.UF");
  EXPECT_EQ(ErrorOf([&] { uf.AddSubMember(uf); }), circular + "Cliente.UF e Cliente.UF");
  EXPECT_EQ(uf.SubMembers, std::vector<TMDQueryMember*>{&nome});
  EXPECT_TRUE(nome.SubMembers.empty());
  EXPECT_TRUE(query_.SameAs(query_));
}

TEST(PeriodBoundsTest, Kinds) {
  const double wednesday = EncodeDate(2024, 2, 14) + 0.75;
  struct Case {
    int kind;
    double first;
    double last;
  } cases[] = {
      {1, EncodeDate(2024, 2, 14), EncodeDate(2024, 2, 14)},
      {2, EncodeDate(2024, 2, 11), EncodeDate(2024, 2, 17)},
      {3, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {4, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31)},
      {5, EncodeDate(2024, 1, 1), EncodeDate(2024, 6, 30)},
      {6, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)},
  };
  for (const Case& c : cases) {
    double first = 0, last = 0;
    PeriodBounds(c.kind, wednesday, first, last);
    EXPECT_EQ(first, c.first) << c.kind;
    EXPECT_EQ(last, c.last) << c.kind;
  }
  for (int kind : {0, 7}) {
    double first = -1, last = -2;
    PeriodBounds(kind, wednesday, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -2);
  }
}

}  // namespace
}  // namespace kuv::MDModel
