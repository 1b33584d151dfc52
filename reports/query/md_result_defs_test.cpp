#include "reports/query/md_result_defs.h"

#include <gtest/gtest.h>

#include "dimmod/md_processor.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_level_key_members.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::MDModel {
namespace {

class ResultDefsTest : public ::testing::Test {
 protected:
  TMDProcessor& Query(const std::string& text) {
    query_.SetUniverse(&universe_);
    query_.SetQueryText(text);
    // As the view does: the compilation names the columns.
    std::string script;
    query_.Prepare(script);
    return query_;
  }
  std::unique_ptr<TKUVSymbolDefs> Defs(bool inPage = false) { return BuildResultDefs(query_, TKUVSymbolDefs(), true, inPage); }

  TSampleUniverse universe_;
  TMDProcessor query_;
};

TEST_F(ResultDefsTest, MembersGiveTypedDefinitionsWithTheirRoles) {
  Query("select carteira.uf, catalogo.nome, sum(venda.valor)");
  query_.GetMember(0).Role = 2;
  auto defs = Defs();
  ASSERT_EQ(defs->Count(), 3);
  const TKUVSymbolDef& uf = defs->GetItem(0);
  EXPECT_EQ(uf.CubeRole, 4);
  EXPECT_EQ(uf.Flags & (kSymbolVisible | kDefLevelKey), kSymbolVisible | kDefLevelKey);
  EXPECT_EQ(uf.OriginName, "carteira.uf");
  // Ordered by another attribute: room for the ordering key in front.
  const TKUVSymbolDef& nome = defs->GetItem(1);
  EXPECT_EQ(nome.Flags & kDefOrdered, kDefOrdered);
  EXPECT_EQ(nome.Size(), 60 + 11);
  EXPECT_EQ(nome.CubeRole, 1);
  const TKUVSymbolDef& valor = defs->GetItem(2);
  EXPECT_EQ(valor.DataType(), 'N');
  EXPECT_EQ(valor.Order, 2);
  EXPECT_EQ(valor.Mask, "#,##0.00");
}

TEST_F(ResultDefsTest, RunningMembersAreComputedOverTheirAuxiliaryColumn) {
  struct Case {
    const char* member;
    bool inPage;
    const char* expression;
  } cases[] = {
      {"rank(sum(venda.valor)){b: cliente.uf}", false, "RANK(_aux_3,[1])"},
      {"drank(sum(venda.valor))", false, "DRANK(_aux_3,[])"},
      {"rsum(sum(venda.valor))", false, "RSUM(_aux_3,[1,2],[])"},
      {"rsum(sum(venda.valor))", true, "RSUM(_aux_3,[],[])"},
      {"drsum(sum(venda.valor)){b: cliente.uf}", false, "DRSUM(_aux_3,[2,1],[2])"},
  };
  for (const Case& c : cases) {
    Query(std::string("select cliente.uf, produto.categoria, ") + c.member);
    // 1, 2 and 3 stand for the columns of the state, the category and the running member.
    std::string expected;
    for (const char* at = c.expression; *at; ++at)
      expected += *at >= '1' && *at <= '3' ? query_.GetMember(*at - '1').ColumnName : std::string(1, *at);
    const std::string running = query_.GetMember(2).ColumnName;
    auto defs = Defs(c.inPage);
    const int at = defs->IndexOf(running);
    ASSERT_GE(at, 0) << c.member;
    EXPECT_EQ(defs->GetItem(at).Expression, expected) << c.member;
    EXPECT_GE(defs->IndexOf("_aux_" + running), 0) << c.member;
  }
}

TEST_F(ResultDefsTest, RunningMembersRunOverTheColumnOfTheirValue) {
  Query("select cliente.uf, rank(sum(venda.valor)), rsum(sum(venda.valor))");
  AddRunningValueMembers(query_);
  std::vector<const TMDQueryMember*> values;  // one for both
  for (int i = 0; i < query_.GetMemberCount(); ++i)
    if (!query_.GetMember(i).AutoAdded && query_.GetMember(i).RawExpression == "sum(venda.valor)") values.push_back(&query_.GetMember(i));
  ASSERT_EQ(values.size(), 1u);
  const TMDQueryMember& value = *values[0];
  EXPECT_FALSE(value.Visible);
  auto defs = Defs();
  EXPECT_EQ(defs->GetItem(defs->IndexOf(query_.GetMember(1).ColumnName)).Expression, "RANK(" + value.ColumnName + ",[])");
  EXPECT_EQ(defs->IndexOf(value.ColumnName) >= 0, true);
}

TEST_F(ResultDefsTest, AnUnknownBreakNamesTheFunction) {
  Query("select cliente.uf, drsum(sum(venda.valor)){b: produto.nome}");
  EXPECT_EQ(ErrorOf([&] { Defs(); }),
            std::string("Erro: Função DRSum() faz referência de quebra a atributo não existente:produto.nome"_w));
}

TEST_F(ResultDefsTest, ShownAttributesBringTheirLevelKeysHidden) {
  Query("select produto.nome, carteira.cidade, carteira.uf, sum(venda.valor)");
  query_.GetMember(0).Role = 2;
  AddLevelKeyMembers(query_);
  // Sorted by text, each once: the client's key (the state is its own level's key), then the product's.
  ASSERT_EQ(query_.GetMemberCount(), 6);
  EXPECT_EQ(query_.GetMember(4).RawExpression, "carteira.codigo");
  EXPECT_EQ(query_.GetMember(4).Role, 0);
  EXPECT_EQ(query_.GetMember(5).RawExpression, "produto.codigo");
  EXPECT_EQ(query_.GetMember(5).Role, 2);
  EXPECT_FALSE(query_.GetMember(5).Visible);
}

// A cube groups by the shown members: only an attribute that identifies its
// level (key, code or description) brings the key; the client's city, an
// ordinary attribute of the client's level, would split it by client.
TEST_F(ResultDefsTest, ACubesQueryTakesTheKeysOfIdentifyingAttributesOnly) {
  Query("select produto.nome, carteira.cidade, carteira.uf, sum(venda.valor)");
  AddLevelKeyMembers(query_, false);
  ASSERT_EQ(query_.GetMemberCount(), 5);
  EXPECT_EQ(query_.GetMember(4).RawExpression, "produto.codigo");
}

}  // namespace
}  // namespace kuv::MDModel
