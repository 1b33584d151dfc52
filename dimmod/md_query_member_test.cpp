// What the analysis of a member's expression finds, and the SQL a member
// binds to: literals, prompts, aggregates with their levels, unions, types.
#include "dimmod/md_query_member.h"

#include <gtest/gtest.h>

#include "dimmod/md_measure_list.h"
#include "dimmod/md_member_sql.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {
namespace {

// Each test starts with its own universe and processor. The universe is declared first, so it is
// destroyed after the processor that points to it. Members pile up in query_ during a test, and a
// later expression can pick up members added earlier.
class QueryMemberTest : public ::testing::Test {
 protected:
  void SetUp() override { query_.SetUniverse(&universe_); }
  TMDQueryMember& Dim(const std::string& text) { return AddMember(query_, text, false); }
  TMDQueryMember& Fact(const std::string& text) { return AddMember(query_, text, true); }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

TEST_F(QueryMemberTest, DimensionMembers) {
  TMDQueryMember& nome = Dim("Cliente.Nome");
  EXPECT_EQ(nome.ObjectName, "Cliente");
  EXPECT_EQ(nome.AttributeName, "Nome");
  EXPECT_FALSE(nome.Computed);
  EXPECT_FALSE(nome.Literal);
  // The column name comes from the expression text: upper case, with the dot turned into an
  // underscore.
  EXPECT_EQ(nome.ColumnName, "CLIENTE_NOME");
  EXPECT_EQ(nome.DataType, 1);
  EXPECT_EQ(nome.DataSize, 60);
  struct Case {
    const char* text;
    // A double-quoted text becomes a single-quoted one with the inner quote doubled, and
    // literal(null) is still a literal, with an empty value.
    const char* value;
  } literals[] = {{"'abc'", "'abc'"}, {"\"it's\"", "'it''s'"}, {"literal(5)", "5"}, {"literal(null)", ""}};
  for (const Case& c : literals) {
    TMDQueryMember& member = Dim(c.text);
    EXPECT_TRUE(member.Literal) << c.text;
    EXPECT_EQ(member.ValueText, c.value) << c.text;
  }
  // The expression needs two attributes. Cliente.Nome is already a member, so the first sub-member
  // is nome itself and not a copy; Cliente.UF is not, so a member with Origin 3 is made for it.
  // Adding nome earlier in the test is therefore part of the setup.
  TMDQueryMember& computed = Dim("Cliente.Nome || Cliente.UF");
  EXPECT_TRUE(computed.Computed);
  EXPECT_EQ(computed.AggregateKind, 1);
  EXPECT_EQ(computed.SubMembers.size(), 2u);
  EXPECT_EQ(computed.SubMembers[0], &nome);
  EXPECT_EQ(computed.SubMembers[1]->Origin, 3);
}

TEST_F(QueryMemberTest, FactMembers) {
  // The level qualifier is split off: ValueText keeps just the argument of the aggregate, and the
  // named level replaces the query's own grouping, so HasTildeLevel is false.
  TMDQueryMember& sum = Fact("sum(Venda.Valor){l:Cliente.UF}");
  EXPECT_EQ(sum.AggregateKind, 2);
  EXPECT_EQ(sum.SummaryKind, 1);
  EXPECT_EQ(sum.ValueText, "Venda.Valor");
  ASSERT_EQ(sum.MeasureLevels.Count(), 1);
  EXPECT_EQ(sum.MeasureLevels.Item(0).LevelName, "Cliente.UF");
  EXPECT_FALSE(sum.HasTildeLevel);
  EXPECT_EQ(sum.DataType, 6);

  // With no level qualifier the tilde flag is set, unlike the sum above.
  TMDQueryMember& count = Fact("count(Venda.Id)");
  EXPECT_EQ(count.DataType, 3);
  EXPECT_EQ(count.DataSize, 0);
  EXPECT_TRUE(count.HasTildeLevel);
  // Both list aggregates give the same wide text column, whatever the attribute they collect.
  for (const char* list : {"list(Venda.Valor)", "list(Venda.Data)"}) {
    TMDQueryMember& member = Fact(list);
    EXPECT_EQ(member.SqlType(), "varchar(8000)") << list;
  }

  TMDQueryMember& prompt = Fact("prompt()");
  EXPECT_TRUE(prompt.IsPrompt);
  EXPECT_TRUE(prompt.ValueText.empty());
  TMDQueryMember& text = Fact("literal('x')");
  EXPECT_EQ(text.DataType, 1);
  EXPECT_EQ(text.DataSize, 1024);
  // A literal must be constant, so an attribute name is refused for fact and dimension members
  // alike, with the same message.
  EXPECT_EQ(ErrorOf([&] { Fact("literal(Venda.Valor)"); }), "Literal() function must have a constant parameter");
  EXPECT_EQ(ErrorOf([&] { Dim("literal(Venda.Valor)"); }), "Literal() function must have a constant parameter");

  TMDQueryMember& rank = Fact("rank(Venda.Valor)");
  EXPECT_EQ(rank.RunningKind, 1);
  // Running values are computed after the select: no aggregate can take them.
  EXPECT_EQ(ErrorOf([&] { Fact("sum(rank(Venda.Valor))"); }),
            "Function rank can not used inside the aggregated function sum");
  EXPECT_EQ(ErrorOf([&] { Fact("max(drsum(Venda.Valor))"); }),
            "Function drsum can not used inside the aggregated function max");
  // Arithmetic around a running function makes a running member of another kind, 4 instead of the
  // 1 of a bare rank.
  EXPECT_EQ(Fact("rank(Venda.Valor) + 1").RunningKind, 4);

  // The member itself takes the first argument of the union, so three arguments leave two parts.
  // The parts share its column name because they feed one result column, and the second part is
  // the count, kind 3.
  TMDQueryMember& both = Fact("union(sum(Venda.Valor), sum(Venda.Quantidade), count(Venda.Id))");
  EXPECT_EQ(both.AggregateKind, 2);
  EXPECT_EQ(both.ValueText, "Venda.Valor");
  ASSERT_EQ(both.UnionParts.size(), 2u);
  for (const auto& part : both.UnionParts) {
    EXPECT_TRUE(part->UnionPart);
    EXPECT_EQ(part->ColumnName, both.ColumnName);
  }
  EXPECT_EQ(both.UnionParts[1]->AggregateKind, 3);
}

// Running members break by the "{r:" items (relations), else by the "{b:" ones.
TEST_F(QueryMemberTest, BreaksOfRunningMembers) {
  // The third case has blocks of both letters: the "r" item replaces the "b" item instead of
  // joining it. The last shows that a level qualifier is no break.
  struct Case {
    const char* expression;
    TStringList breaks;
    uint8_t flag;
  } cases[] = {
      {"rank(Venda.Valor){b: Cliente.UF, Cliente.Nome}", {"Cliente.UF", "Cliente.Nome"}, 0},
      {"rsum(Venda.Valor){r: Cliente.UF}", {"Cliente.UF"}, 1},
      {"rank(Venda.Valor){b: Cliente.Nome}{r: Cliente.UF}", {"Cliente.UF"}, 1},
      {"rank(Venda.Valor){l: Cliente.UF}", {}, 0},
  };
  for (const Case& c : cases) {
    TMDQueryMember& member = Fact(c.expression);
    EXPECT_EQ(member.Breaks, c.breaks) << c.expression;
    EXPECT_EQ(member.BreakFlag, c.flag) << c.expression;
  }
  // Setting another expression forgets the breaks of the previous one.
  TMDQueryMember& member = Fact("rank(Venda.Valor){b: Cliente.UF}");
  // Sets the text on the same member, so items left over from the first analysis would show up in
  // Breaks.
  member.SetExpression("rank(Venda.Valor)");
  EXPECT_TRUE(member.Breaks.empty());
}

TEST_F(QueryMemberTest, MeasuresExpandAndExpressionsTakeTheirInferredType) {
  // The measure is registered in the universe with an expression and a caption but no type. The
  // member made from its name keeps that name in RawExpression, takes the expansion as Expression
  // and the measure's caption as DefaultCaption.
  TMDOAttribute& measure = universe_.Measures->AddAttribute("", "Faturamento", true);
  measure.Expression = "sum(Venda.Valor)";
  measure.Caption = "Faturamento bruto";
  TMDQueryMember& faturamento = Fact("Faturamento");
  EXPECT_EQ(faturamento.Expression, "sum(Venda.Valor)");
  EXPECT_EQ(faturamento.RawExpression, "Faturamento");
  EXPECT_EQ(faturamento.DefaultCaption, "Faturamento bruto");
  EXPECT_EQ(faturamento.AggregateKind, 2);
  EXPECT_EQ(faturamento.DataType, 6);  // the measure has no type: inferred from its value
  // The inferred type follows the operands: type 3 quantities stay 3 when multiplied or increased
  // by a whole number, while a type 6 sum divided by a type 3 count gives 6.
  struct Case {
    bool fact;
    const char* expression;
    uint8_t type;
  } cases[] = {
      {true, "sum(Venda.Quantidade) * 2", 3},
      {true, "sum(Venda.Valor) / count(Venda.Id)", 6},
      {false, "Cliente.Nome || 'x'", 1},
      {false, "Venda.Quantidade + 1", 3},
  };
  for (const Case& c : cases) {
    TMDQueryMember& member = c.fact ? Fact(c.expression) : Dim(c.expression);
    EXPECT_EQ(member.DataType, c.type) << c.expression;
  }
}

TEST_F(QueryMemberTest, OutputExpressions) {
  TMDQueryMember& sum = Fact("sum(Venda.Valor)");
  // SQL is filled in by hand, as no Bind runs in this test.
  sum.SQL = "T.VALOR";
  bool grouping = true;
  // MemberSQL takes grouping by reference. The aggregate turns it off, which is why the test sets
  // it to true again before the rank below.
  EXPECT_EQ(MemberSQL(query_, sum, grouping, false), "#null_to_z(sum(T.VALOR))");
  EXPECT_FALSE(grouping);
  uint8_t kind = 0;
  query_.Aggregated = true;
  // With Aggregated set, the sum is applied once more, over the column the inner view gives this
  // member.
  EXPECT_EQ(MemberOutput(query_, sum, "#viewname()", false, kind, false), "#null_to_z(sum(#viewname().SUM_VENDA_VALOR_))");
  TMDQueryMember& text = Fact("Venda.Situacao");
  text.SQL = "T.SITUACAO";
  // A member without an aggregate is wrapped in min here, so that it can stand in a grouping
  // select, and kind reports 6.
  EXPECT_EQ(MemberOutput(query_, text, "v", false, kind, true), "min(v.VENDA_SITUACAO)");
  EXPECT_EQ(kind, 6);
  TMDQueryMember& rank = Fact("rank(Venda.Valor)");
  rank.SQL = "0.0";
  grouping = true;
  // The value of a running member gets the null wrapper but no aggregate, unlike the sum above.
  EXPECT_EQ(MemberSQL(query_, rank, grouping, false), "#null_to_z(0.0)");
  // A distinct count outside a grouping select still groups.
  TMDQueryMember& distinct = Dim("Cliente.Nome");
  // The kind is assigned directly to a dimension member. MemberSQL then gives the bare column and
  // turns grouping on, while MemberOutput refuses the same member at the top level.
  distinct.AggregateKind = 4;
  distinct.SQL = "C.NOME";
  grouping = false;
  EXPECT_EQ(MemberSQL(query_, distinct, grouping, false), "C.NOME");
  EXPECT_TRUE(grouping);
  EXPECT_EQ(ErrorOf([&] { MemberOutput(query_, distinct, "v", false, kind, true); }),
            "Error generating top level SQL. Invalid aggregate used in dimension expression:count(distinct )");
}

TEST_F(QueryMemberTest, MeasureLevelFlags) {
  // An entry with "<" or ">" has a direction and one with "-" is excluded. In "-<Cliente.UF,
  // -Produto.Nome" the second entry has no direction, so open is true and tilde false; both are
  // excluded, so included is false. With directed entries alone, as in the third and fourth cases,
  // tilde stays true as if no level were given.
  struct Case {
    const char* expression;
    bool tilde, open, included;
  } cases[] = {
      {"sum(Venda.Valor)", true, false, false},
      {"sum(Venda.Valor){l: Cliente.UF}", false, true, true},
      // Grouping entries keep the query's grouping, as no level does.
      {"sum(Venda.Valor){l: -<Cliente.UF}", true, false, false},
      {"count(Venda.Id){l: >Venda.Valor, <Venda.Quantidade}", true, false, true},
      {"sum(Venda.Valor){l: -<Cliente.UF, -Produto.Nome}", false, true, false},
      {"sum(Venda.Valor){l: >Cliente.UF, ~}", true, true, true},
  };
  for (const Case& c : cases) {
    TMDQueryMember& member = Fact(c.expression);
    EXPECT_EQ(member.HasTildeLevel, c.tilde) << c.expression;
    EXPECT_EQ(member.HasOpenLevel, c.open) << c.expression;
    EXPECT_EQ(member.HasIncludedLevels, c.included) << c.expression;
  }
}

TEST_F(QueryMemberTest, LevelKinds) {
  // In max(sum(Venda.Valor)) the outer aggregate decides, giving 2. Adding 1 to a sum makes the
  // member computed, and "_top" makes it a grand total; both give 6.
  struct Case {
    const char* expression;
    uint8_t kind;
  } cases[] = {
      {"sum(Venda.Valor)", 1},
      {"max(Venda.Valor)", 2},
      {"avg(Venda.Valor)", 8},
      {"max(sum(Venda.Valor))", 2},
      {"sum(Venda.Valor) + 1", 6},
      {"sum(Venda.Valor){l: _top}", 6},
      // A running member is planned by what it ranks, not by its own kind (4).
      {"rank(sum(Venda.Valor))", 1},
      {"Venda.Valor", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Fact(c.expression).LevelKind(), c.kind) << c.expression;
  TMDQueryMember& differs = Fact("max(Venda.Quantidade)");
  // The flag is set by hand; without it this maximum would answer 2, as in the table above.
  differs.LevelsDiffer = true;
  EXPECT_EQ(differs.LevelKind(), 0);
}

TEST_F(QueryMemberTest, TranslatedExpressionsReadResultColumns) {
  TMDQueryMember& ratio = Fact("sum(Venda.Valor) / count(Venda.Id)");
  ASSERT_EQ(ratio.SubMembers.size(), 2u);
  // Each aggregate of the quotient becomes a sub-member, and the translated text divides their
  // columns instead of repeating the aggregates.
  EXPECT_EQ(ratio.TranslatedExpression, ratio.SubMembers[0]->ColumnName + " / " + ratio.SubMembers[1]->ColumnName);
  EXPECT_TRUE(ratio.NeedsView);
  // The running function is applied to the member's own column.
  TMDQueryMember& ranked = Fact("rsum(sum(Venda.Valor))");
  EXPECT_EQ(ranked.TranslatedExpression, "rsum(" + ranked.ColumnName + ")");
  TMDQueryMember& shifted = Fact("rank(Venda.Valor) + 1");
  // Here rank is a sub-member with its own column, so the text reads that column and does not
  // apply the running function again.
  EXPECT_EQ(shifted.TranslatedExpression, shifted.SubMembers[0]->ColumnName + " + 1");
  TMDQueryMember& nested = Fact("max(sum(Venda.Valor){l: Cliente.UF})");
  ASSERT_EQ(nested.SubMembers.size(), 1u);
  // The outer maximum stays in the text and reads the column of the inner sum, which has its own
  // level.
  EXPECT_EQ(nested.TranslatedExpression, "max(" + nested.SubMembers[0]->ColumnName + ")");
  // A rank directly over an attribute translates to its bare column. The comparison also relies on
  // the same expression giving the same column name twice.
  EXPECT_EQ(Fact("rank(Venda.Valor)").TranslatedExpression, Fact("rank(Venda.Valor)").ColumnName);
  // A name no sub-member gives is null; a text without names is the column.
  EXPECT_EQ(ratio.TranslateExpression("sum(Venda.Quantidade) + 1"), "null + 1");
  EXPECT_EQ(ratio.TranslateExpression("1 + 2"), ratio.ColumnName);
}

TEST_F(QueryMemberTest, QueryObjectsSelectACandidateJoinedToATarget) {
  // Devolucao has no relation to Cliente, so it serves below as a target that cannot be reached.
  universe_.AddTableObject("Devolucao", mtFact, "DEVOLUCAO", {{"Id", "DEVOLUCAO", 3, 0}}, "Id");
  TMDQueryObj cliente(&query_, "");
  cliente.SetName("Cliente");
  AddSorted(cliente.Attributes, "main.Codigo");
  // The two objects are joined by one relation seen from both sides: each query object lists the
  // attribute at its own end, main.Codigo for Cliente and main.Cliente for Venda.
  EXPECT_TRUE(cliente.SelectFor(universe_.Venda));
  EXPECT_EQ(cliente.Current, universe_.Cliente);
  EXPECT_EQ(cliente.JoinAttributes, TStringList{"main.Codigo"});
  TMDQueryObj venda(&query_, "");
  venda.SetName("Venda");
  EXPECT_TRUE(venda.SelectFor(universe_.Cliente));
  EXPECT_EQ(venda.JoinAttributes, TStringList{"main.Cliente"});
  // When the candidate is the target itself, or there is no target, no relation is looked up and
  // having the attributes is enough.
  EXPECT_TRUE(cliente.SelectFor(universe_.Cliente));
  EXPECT_TRUE(cliente.SelectFor(nullptr));
  EXPECT_FALSE(cliente.SelectFor(universe_.Objects->FindByAlias("Devolucao")));
  // An attribute the object lacks rules it out even without a target.
  AddSorted(cliente.Attributes, "main.Nada");
  EXPECT_FALSE(cliente.SelectFor(nullptr));
  // A join through a virtual attribute does not count.
  universe_.Cliente->Attributes->Find("Codigo")->Virtual = true;
  // The virtual attribute is at the far end of the relation, not among Venda's own, so a virtual
  // attribute at either end drops the relation.
  EXPECT_FALSE(venda.SelectFor(universe_.Cliente));
}

// A dimension object is suppressed for a level when exactly one fact object
// suppresses it with flag 0 or every one does; by all when every one does.
TEST_F(QueryMemberTest, SuppressedObjectsOverTheFactObjects) {
  // With {0, 1, -1} one object has flag 0, so single is true although the third lacks the name,
  // which makes all false. With {0, 0} two objects have flag 0, and single is true only because
  // every object holds the name.
  struct Case {
    std::vector<int> flags;  // per fact object; -1 does not hold the name
    bool single, all;
  } cases[] = {
      {{}, false, false},          {{-1, -1}, false, false}, {{0, -1}, true, false},  {{1, -1}, false, false},
      {{1, 1}, true, true},        {{0, 0}, true, true},     {{0, 0, -1}, false, false}, {{0, 1, -1}, true, false},
  };
  for (const Case& c : cases) {
    TMDQueryObjList facts;
    for (int flag : c.flags) {
      TMDQueryObj& fact = facts.AddEmpty(&query_);
      if (flag >= 0) fact.SuppressedDims.Add("Cliente", static_cast<uint8_t>(flag));
    }
    // The name was added as "Cliente" and is looked up in upper case, so the lookup must ignore
    // case.
    EXPECT_EQ(facts.SingleTable("CLIENTE"), c.single) << ::testing::PrintToString(c.flags);
    EXPECT_EQ(facts.AllHaveTable("CLIENTE"), c.all) << ::testing::PrintToString(c.flags);
  }
}

// Whether a member reads the level table of an attribute of its object.
TEST_F(QueryMemberTest, SameTableComparesLevelTables) {
  // Adds a second level with its own table, so that an attribute of the same object can lie in
  // another table than Cliente.Nome.
  TMDOLevel& cidade = universe_.Cliente->Levels->AddLevel();
  cidade.Name = "cidade";
  TMDOAttribute& regiao = universe_.Cliente->Attributes->AddAttribute("cidade", "Regiao", true);
  regiao.SetFieldName("REGIAO");
  universe_.Cliente->MainLevel->TableName = "CLIENTE";
  TMDQueryMember& nome = Dim("Cliente.Nome");
  TMDOAttribute& uf = *universe_.Cliente->Attributes->Find("UF");
  struct Case {
    const char* table;
    bool same;
  } cases[] = {{"CLIENTE", true}, {"cliente", true}, {"CIDADE", false}, {"CLIENTE_X", false}, {"X.CLIENTE", true}};
  for (const Case& c : cases) {
    // The table is changed between checks on the same member, so SameTable has to read the level's
    // table anew at each call.
    cidade.TableName = c.table;
    EXPECT_EQ(nome.SameTable(regiao), c.same) << c.table;
  }
  EXPECT_TRUE(nome.SameTable(uf));
  // A computed member has no single object and attribute name, so it matches no table.
  EXPECT_FALSE(Dim("Cliente.Nome || Cliente.UF").SameTable(uf));
}

}  // namespace
}  // namespace kuv::MDModel
