// The from clause: join kinds, null-safe joins, nesting, pending
// conditions and tables no relation reaches.
#include "dimmod/md_join_tree.h"

#include <gtest/gtest.h>

#include "dimmod/md_condition.h"
#include "dimmod/md_redundant_links.h"
#include "dimmod/md_references.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {
namespace {

// Each test fills relations_ through Join, or tables_ directly, and compares the whole text that
// From returns, line breaks included. GoogleTest builds a new fixture per test, so relations added
// or rewritten in one test do not reach the next.
class JoinTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { level_.SetUniverse(&universe_); }

  // A relation between two table keys of the sales universe.
  TMDORelation& Join(const std::string& left, const std::string& leftField, const std::string& right,
                     const std::string& rightField, const std::string& cardinality) {
    // The relation is created inside relations_ and filled through the reference, so the caller
    // can go on changing the listed relation itself, for example its end kinds.
    TMDORelation& relation = relations_.AddRelation();
    relation.Left->Table = left;
    relation.Left->Field = leftField;
    relation.Right->Table = right;
    relation.Right->Field = rightField;
    relation.Cardinality = cardinality;
    return relation;
  }

  // FromClause takes the relations by non-const reference and may rewrite them, so a test that
  // checks a relation afterwards has to call this first. The join count is dropped here.
  std::string From(const std::vector<std::string>& keys = {""}) {
    int fan_out = 0;
    return FromClause(level_, relations_, tables_, keys, fan_out);
  }

  // Declared first because relations_ takes its address on construction; members are destroyed in
  // reverse order, so the universe also outlives the level and the relations.
  TSalesUniverse universe_;
  TMDProcessor level_;
  TMDORelationsList relations_{&universe_, true};
  TStringList tables_;
  const std::string venda_ = "Venda$Venda%VENDA";
  const std::string cliente_ = "Cliente$Cliente%CLIENTE";
  const std::string produto_ = "Produto$Produto%PRODUTO";
};

// With no relations the clause comes from the table set alone. The expected alias is the table key
// in upper case with "$" and "%" turned into underscores: "Venda$Venda%VENDA" gives
// VENDA_VENDA_VENDA.
TEST_F(JoinTreeTest, OneTableIsItsSourceAndAlias) {
  tables_.push_back(venda_);
  EXPECT_EQ(From(), "VENDA VENDA_VENDA_VENDA");
  EXPECT_EQ(TableRef(level_, "dual"), "dual");
}

TEST_F(JoinTreeTest, JoinKindsFollowTheCardinalityAndTheRightObject) {
  struct Case {
    const char* cardinality;
    bool toFact;
    const char* expected;
  } cases[] = {
      // A dimension on the many side's right stays inner.
      {"N-1", false,
       "VENDA VENDA_VENDA_VENDA\r\n inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
       "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE"},
      // An optional dimension compares the null stand-in of the key's type.
      {"1-0", false,
       "VENDA VENDA_VENDA_VENDA\r\n inner join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
       "#null_to_n(VENDA_VENDA_VENDA.CLIENTE,-2000000000)=CLIENTE_CLIENTE_CLIENTE.CLIENTE"},
      // Joins to a fact are outer.
      {"1-0", true,
       "CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n left join VENDA VENDA_VENDA_VENDA  on \r\n"
       "CLIENTE_CLIENTE_CLIENTE.CLIENTE=VENDA_VENDA_VENDA.CLIENTE"},
      {"0-0", false,
       "VENDA VENDA_VENDA_VENDA\r\n full join CLIENTE CLIENTE_CLIENTE_CLIENTE  on \r\n"
       "#null_to_n(VENDA_VENDA_VENDA.CLIENTE,-2000000000)=CLIENTE_CLIENTE_CLIENTE.CLIENTE"},
  };
  for (const Case& c : cases) {
    // relations_ lives through all the rows, so without this the earlier rows' relations would
    // join in the later clauses.
    relations_.Clear();
    if (c.toFact)
      Join(cliente_, "CLIENTE", venda_, "CLIENTE", c.cardinality);
    else
      Join(venda_, "CLIENTE", cliente_, "CLIENTE", c.cardinality);
    EXPECT_EQ(From(), c.expected) << c.cardinality;
  }
}

TEST_F(JoinTreeTest, OptionalTextColumnsAndMirroredRelations) {
  // The reference is kept because From changes this very relation; the checks on its ends hold
  // only after that call.
  TMDORelation& relation = Join(cliente_, "UF", venda_, "SITUACAO", "0-1");
  // "0-1" is mirrored for good into "1-0": venda becomes the left end and
  // compares the null stand-in of its text column.
  const std::string text = From();
  EXPECT_EQ(relation.GetCardinality(), "1-0");
  EXPECT_EQ(relation.Left->Table, venda_);
  EXPECT_EQ(text,
            "CLIENTE CLIENTE_CLIENTE_CLIENTE\r\n inner join VENDA VENDA_VENDA_VENDA  on \r\n"
            "#null_to_s(VENDA_VENDA_VENDA.SITUACAO,\".\")=CLIENTE_CLIENTE_CLIENTE.UF");
}

// There are no relations here, so the order of tables_ decides: the first table starts the clause
// and the second is attached to it.
TEST_F(JoinTreeTest, UnreachedTablesJoinOnOneEqualsOne) {
  tables_.push_back(venda_);
  tables_.push_back(produto_);
  EXPECT_EQ(From(), "VENDA VENDA_VENDA_VENDA\r\n inner join PRODUTO PRODUTO_PRODUTO_PRODUTO on 1=1");
}

TEST_F(JoinTreeTest, ConditionOnAShallowerTableWaitsForItsDepth) {
  // venda - cliente - produto, and produto refers back to venda: its
  // condition is attached to cliente's join, which encloses produto's.
  Join(venda_, "CLIENTE", cliente_, "CLIENTE", "1-1");
  Join(cliente_, "CLIENTE", produto_, "PRODUTO", "1-1");
  // This relation closes a cycle back to the starting table, so it can add no further join, only a
  // condition between two tables already in the tree.
  Join(produto_, "PRODUTO", venda_, "PRODUTO", "1-1");
  relations_.Item(2).OwnerName = "Other$Other";  // seen only by another fact object
  // The owner "Other$Other" differs from the key asked for, so the third relation is left out and
  // the outer on-condition holds one equality.
  EXPECT_EQ(From({"Venda$Venda"}),
            "VENDA VENDA_VENDA_VENDA\r\n inner join (CLIENTE CLIENTE_CLIENTE_CLIENTE \r\n"
            " inner join PRODUTO PRODUTO_PRODUTO_PRODUTO  on \r\n"
            "CLIENTE_CLIENTE_CLIENTE.CLIENTE=PRODUTO_PRODUTO_PRODUTO.PRODUTO) on \r\n"
            "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE");
  relations_.Item(2).OwnerName.clear();
  // Without an owner the relation counts again. Its equality cannot stand inside the parentheses,
  // where VENDA's alias is not yet visible, so it follows the outer equality with AND.
  EXPECT_EQ(From(),
            "VENDA VENDA_VENDA_VENDA\r\n inner join (CLIENTE CLIENTE_CLIENTE_CLIENTE \r\n"
            " inner join PRODUTO PRODUTO_PRODUTO_PRODUTO  on \r\n"
            "CLIENTE_CLIENTE_CLIENTE.CLIENTE=PRODUTO_PRODUTO_PRODUTO.PRODUTO) on \r\n"
            "VENDA_VENDA_VENDA.CLIENTE=CLIENTE_CLIENTE_CLIENTE.CLIENTE AND "
            "PRODUTO_PRODUTO_PRODUTO.PRODUTO=VENDA_VENDA_VENDA.PRODUTO");
}

TEST_F(JoinTreeTest, FieldTablesResolvesAttributeEnds) {
  TMDORelation& relation = relations_.AddRelation();
  relation.LeftEnd().ObjectKey = "Venda$Venda";
  relation.LeftEnd().AttributeName = "Cliente";
  TStringList tables;
  // The end starts with only an object key and an attribute name; the call fills in the table, the
  // column and the end kind, and adds the table to the caller's list.
  FieldTables(level_, relation.LeftEnd(), tables);
  EXPECT_EQ(relation.Left->Table, venda_);
  EXPECT_EQ(relation.Left->Field, "CLIENTE");
  EXPECT_EQ(relation.Left->EndKind, mtFact);
  EXPECT_EQ(tables, TStringList{venda_});
  // The same end is used again with an unknown attribute. Its object key is still set, which is
  // why the message can name both object and attribute.
  relation.LeftEnd().AttributeName = "Nada";
  EXPECT_EQ(ErrorOf([&] { FieldTables(level_, relation.LeftEnd(), tables); }),
            "Attribute Venda$Venda.Nada not found in relation");
}

TEST(ReferencesTest, TableAndAttributeReferences) {
  TSalesUniverse universe;
  TMDProcessor level;
  level.SetUniverse(&universe);
  const std::string key = "Venda$Venda%VENDA";
  TStringList tables;
  // A bare column name is qualified with the alias of the table whose key is passed in.
  EXPECT_EQ(ExpandReferences(level, key, "VALOR", &tables, "Venda$Venda"), "VENDA_VENDA_VENDA.VALOR");
  // "$." stands for that same table, while "${Id}" is looked up as an attribute of the object in
  // the last argument and becomes its column, VENDA.
  EXPECT_EQ(ExpandReferences(level, key, "$.VALOR * ${Id}", &tables, "Venda$Venda"),
            "VENDA_VENDA_VENDA.VALOR * VENDA_VENDA_VENDA.VENDA");
  EXPECT_EQ(ExpandReferences(level, key, "$CLIENTE.NOME", &tables, "Cliente$Cliente"),
            "CLIENTE_CLIENTE_CLIENTE.NOME");
  // The list is filled across the three calls above: VENDA is read by the first two yet is listed
  // once, and CLIENTE comes in with the third.
  EXPECT_EQ(tables, (TStringList{key, "Cliente$Cliente%CLIENTE"}));
  // A text literal holds no reference and comes back unchanged; the table list may be null when
  // the caller does not need it.
  EXPECT_EQ(ExpandReferences(level, key, "'x'", nullptr, ""), "'x'");
  // Three separate failures follow: a table name with no dot after it, a brace that is never
  // closed, and a well-formed reference to an attribute that does not exist.
  EXPECT_EQ(ErrorOf([&] { ExpandReferences(level, key, "$VENDA", nullptr, ""); }),
            "Unterminated $TableName expression");
  EXPECT_EQ(ErrorOf([&] { ExpandReferences(level, key, "${Id", nullptr, "Venda"); }),
            "Unterminated ${Attribute} expression");
  EXPECT_EQ(ErrorOf([&] { ExpandReferences(level, key, "${Nada}", nullptr, "Venda"); }),
            "Attribute Nada used in field expression not found");
}

TEST_F(JoinTreeTest, RedundantDimensionLinksJoinTheFactsInstead) {
  universe_.AddTableObject("Devolucao", mtFact, "DEVOLUCAO", {{"Id", "DEVOLUCAO", 3, 0}, {"Cliente", "CLIENTE", 3, 0}},
                           "Id");
  universe_.AddTableObject("Cidade", mtDim, "CIDADE", {{"Nome", "NOME", 1, 20}}, "Nome");
  const std::string devolucao = "Devolucao$Devolucao%DEVOLUCAO";
  const std::string cidade = "Cidade$Cidade%CIDADE";
  // Join sets only tables, columns and cardinality. This adds the end kinds and the object keys,
  // the latter cut from the table key: "Venda$Venda%VENDA" gives "Venda$Venda".
  auto link = [&](const std::string& left, uint8_t leftKind, const std::string& leftField, const std::string& right,
                  uint8_t rightKind, const std::string& rightField, const std::string& cardinality) {
    TMDORelation& relation = Join(left, leftField, right, rightField, cardinality);
    relation.LeftEnd().EndKind = leftKind;
    relation.LeftEnd().ObjectKey = BeforePercent(left);
    relation.RightEnd().EndKind = rightKind;
    relation.RightEnd().ObjectKey = BeforePercent(right);
    return &relation;
  };
  link(cliente_, 0, "CIDADE", cidade, 0, "NOME", "N-1");
  TMDORelation* venda_cliente = link(venda_, 1, "CLIENTE", cliente_, 0, "CLIENTE", "N-1");
  link(devolucao, 1, "CLIENTE", cliente_, 0, "CLIENTE", "N-1");
  TMDORelation* venda_produto = link(venda_, 1, "PRODUTO", produto_, 0, "PRODUTO", "N-1");
  tables_ = {venda_, devolucao, cliente_, produto_, cidade};
  // Both facts hold Cliente (no column of it is read) and Cidade; only
  // Venda holds Produto, with the flag that leaves it to the other fact.
  TMDQueryObj& venda = level_.FactObjects.FindOrAdd(&level_, "Venda");
  TMDQueryObj& devolucao_obj = level_.FactObjects.FindOrAdd(&level_, "Devolucao");
  // Produto is put in neither fact's SuppressedDims, so its link to Venda must come through
  // unchanged.
  for (TMDQueryObj* fact : {&venda, &devolucao_obj}) {
    fact->SuppressedDims.Add("Cliente", 1);
    fact->SuppressedDims.Add("Cidade", 1);
  }
  RemoveRedundantLinks(level_, relations_, tables_);
  // Devolucao's link to Cliente became a join of the two facts' columns;
  // the dimension-to-dimension relation went with its tables.
  ASSERT_EQ(relations_.Count(), 3);
  // Comparing addresses shows that the first fact's link is the same object, kept in the list
  // although Cliente's table leaves the table set. Of the four relations, two stay, two go and one
  // is new, which makes three.
  EXPECT_EQ(&relations_.Item(0), venda_cliente);
  EXPECT_EQ(venda_cliente->Weight, 1);
  EXPECT_EQ(&relations_.Item(1), venda_produto);
  TMDORelation& joined = relations_.Item(2);
  EXPECT_EQ(joined.LeftEnd().Table + "." + joined.LeftEnd().Field, venda_ + ".CLIENTE");
  EXPECT_EQ(joined.RightEnd().Table + "." + joined.RightEnd().Field, devolucao + ".CLIENTE");
  EXPECT_EQ(joined.GetCardinality(), "1-0");
  EXPECT_EQ(joined.Weight, 2);
  // The owner limits the new join to the from clause built for Devolucao's key, as the ownership
  // case in ConditionOnAShallowerTableWaitsForItsDepth shows.
  EXPECT_EQ(joined.OwnerName, "Devolucao$Devolucao");
  EXPECT_TRUE(joined.Temporary);
  EXPECT_EQ(tables_, (TStringList{venda_, devolucao, produto_}));

  // A dimension one fact suppresses with flag 0 loses its link when no other relation reads it.
  relations_.Clear();
  // The references venda and devolucao_obj point to entries of this list and must not be used
  // after it is cleared; the same goes for the relation pointers taken above.
  level_.FactObjects.Clear();
  level_.FactObjects.FindOrAdd(&level_, "Venda").SuppressedDims.Add("Produto", 0);
  level_.FactObjects.FindOrAdd(&level_, "Devolucao");
  link(venda_, 1, "PRODUTO", produto_, 0, "PRODUTO", "N-1");
  link(venda_, 1, "CLIENTE", cliente_, 0, "CLIENTE", "N-1");
  tables_ = {venda_, cliente_, produto_};
  RemoveRedundantLinks(level_, relations_, tables_);
  // Only Produto is suppressed, so its link and its table go, while Cliente, in no SuppressedDims
  // list, keeps both.
  ASSERT_EQ(relations_.Count(), 1);
  EXPECT_EQ(relations_.Item(0).RightEnd().Table, cliente_);
  EXPECT_EQ(tables_, (TStringList{venda_, cliente_}));
}

}  // namespace
}  // namespace kuv::MDModel
