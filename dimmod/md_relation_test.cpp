// Relations: their identity texts, inferred cardinalities, copies, equality
// rules, side operations, and the lists that free temporary copies.
#include <gtest/gtest.h>

#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_rules.h"
#include "dimmod/md_relations_list.h"

namespace kuv::MDModel {
namespace {

// Counts the relations freed.
class TCountedRelation : public TMDORelation {
 public:
  using TMDORelation::TMDORelation;
  ~TCountedRelation() override { ++Freed; }
  // Shared by all instances, so a test has to set it to 0 before counting.
  static inline int Freed = 0;
};

void SetEnds(TCustomRelation& relation, const char* leftTable, const char* leftField, const char* rightTable,
             const char* rightField) {
  relation.Left->Table = leftTable;
  relation.Left->Field = leftField;
  relation.Right->Table = rightTable;
  relation.Right->Field = rightField;
}

// Fills the model side of the ends and leaves table and field alone; tests that need both call
// SetEnds as well.
void SetObjectEnds(TMDORelation& relation, const char* leftKey, const char* leftAttribute, const char* rightKey,
                   const char* rightAttribute) {
  relation.LeftEnd().ObjectKey = leftKey;
  relation.LeftEnd().AttributeName = leftAttribute;
  relation.RightEnd().ObjectKey = rightKey;
  relation.RightEnd().AttributeName = rightAttribute;
}

// The universe is declared before the list that points to it, so it is still alive when the list
// is destroyed.
class MDRelationTest : public ::testing::Test {
 protected:
  TTestUniverse universe_;
  TMDORelationsList list_{&universe_, true};
};

TEST_F(MDRelationTest, CreationDefaultsAndIdentifyingTexts) {
  TRelation table;
  EXPECT_EQ(table.Forced, 1);
  EXPECT_EQ(table.Operator, "=");
  EXPECT_EQ(table.ObjectType, mtUnknown);
  EXPECT_EQ(table.Weight, 0);
  SetEnds(table, "t1", "a", "t2", "b");
  table.Group = 3;
  table.GroupIndex = 1;
  table.Connector = "c";
  table.Cardinality = "1-N";
  // Each end gives table and field, followed by group 3, index 1, connector, cardinality, operator
  // and, last, the default Forced of 1.
  EXPECT_EQ(table.IdentifyingText(), "t1,a,t2,b,3,1,c,1-N,=,1");

  TMDORelation& object = list_.AddRelation();
  EXPECT_EQ(object.OwnerList, &list_);
  EXPECT_EQ(object.Universe, &universe_);
  EXPECT_EQ(object.LeftEnd().Relation, &object);
  SetEnds(object, "t1", "a", "t2", "b");
  SetObjectEnds(object, "x$x", "id", "y$y", "xid");
  object.LeftEnd().Name = "x.id";
  object.RightEnd().Name = "y.xid";
  // Set to a value other than the default so that the expected text shows where it is written, in
  // front of the object ends.
  object.Forced = 2;
  // The raw cardinality, not the inferred one.
  EXPECT_EQ(object.IdentifyingText(), "t1,a,t2,b,0,0,,,=,2,x$x,x.id,y$y,y.xid");
}

TEST_F(MDRelationTest, ReverseSwapsEndsAndCardinality) {
  TRelation relation;
  SetEnds(relation, "t1", "a", "t2", "b");
  relation.Cardinality = "1-N";
  relation.Reverse();
  EXPECT_EQ(relation.Cardinality, "N-1");
  EXPECT_EQ(relation.Left->Table, "t2");
  EXPECT_EQ(relation.Right->Field, "a");
  // Without a cardinality there is nothing to turn round, and the text has to stay empty.
  relation.Cardinality.clear();
  relation.Reverse();
  EXPECT_EQ(relation.Cardinality, "");
}

TEST_F(MDRelationTest, CardinalityIsInferredFromTheObjectsAndStored) {
  universe_.AddObject("cli", "cli", mtDim, {"id"});
  TMDO& sales = universe_.AddObject("venda", "venda", mtFact, {"id", "cliente"});
  TMDO& items = universe_.AddObject("item", "item", mtFact, {"venda"});
  // Gives item a second level holding the attribute linha, so that one fact can be reached at two
  // different levels below.
  items.Levels->AddLevel().Name = "detalhe";
  items.Attributes->AddAttribute("detalhe", "linha", true);

  TMDORelation& dim_fact = list_.AddRelation();
  SetObjectEnds(dim_fact, "cli$cli", "id", "venda$venda", "cliente");
  EXPECT_EQ(dim_fact.GetCardinality(), "1-N");
  // The inferred text is kept in the field, so the call changes the relation.
  EXPECT_EQ(dim_fact.Cardinality, "1-N");

  TMDORelation& facts = list_.AddRelation();
  // The same two facts are joined twice. At item's attribute venda the result is "1-1"; at linha,
  // on the detail level, it is "1-N". The attribute's level makes the difference.
  SetObjectEnds(facts, "venda$venda", "id", "item$item", "venda");
  EXPECT_EQ(facts.GetCardinality(), "1-1");
  TMDORelation& to_detail = list_.AddRelation();
  SetObjectEnds(to_detail, "venda$venda", "id", "item$item", "linha");
  EXPECT_EQ(to_detail.GetCardinality(), "1-N");

  TMDORelation& declared = list_.AddRelation();
  SetObjectEnds(declared, "cli$cli", "id", "venda$venda", "cliente");
  // The same ends gave "1-N" above, so getting "0-1" back shows that a cardinality already set is
  // not inferred again.
  declared.Cardinality = "0-1";
  EXPECT_EQ(declared.GetCardinality(), "0-1");

  TMDORelation& missing = list_.AddRelation();
  SetObjectEnds(missing, "cli$cli", "id", "nada$nada", "x");
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          missing.GetCardinality();
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "MDO nada$nada not found");
          throw;
        }
      },
      Exception);
  (void)sales;
}

TEST_F(MDRelationTest, AssignLeavesWeightOperatorAndTransform) {
  TRelation source;
  SetEnds(source, "t1", "a", "t2", "b");
  source.Weight = 5;
  source.Operator = ">";
  source.Transform = "ano";
  source.Cardinality = "N-1";
  source.Grouped = true;
  TMDORelation& target = list_.AddRelation();
  target.Weight = 1;
  target.Transform = "mes";
  target.LeftEnd().ObjectKey = "k";
  // The source is a plain table relation: cardinality, grouping and ends are taken over, while
  // weight, operator and transform keep the target's values.
  target.Assign(source);
  EXPECT_EQ(target.Weight, 1);
  EXPECT_EQ(target.Operator, "=");
  EXPECT_EQ(target.Transform, "mes");
  EXPECT_EQ(target.Cardinality, "N-1");
  EXPECT_TRUE(target.Grouped);
  EXPECT_EQ(target.Left->Table, "t1");
  // A plain end has no object key to give, so the earlier "k" is cleared and does not stay behind
  // with the new table.
  EXPECT_EQ(target.LeftEnd().ObjectKey, "");

  TMDORelation& object_source = list_.AddRelation();
  object_source.Operator = "<";
  object_source.Temporary = true;
  object_source.Optional = true;
  object_source.OwnerName = "o";
  object_source.Cardinality = "1-1";
  object_source.LeftEnd().ObjectKey = "x$x";
  ParseConditions(*object_source.Conditions, "a = 1", "");
  TMDORelation& copy = list_.AddRelation();
  // Between two object relations the operator is copied too, along with the temporary mark, owner
  // name, object keys and conditions; Optional is not.
  copy.Assign(object_source);
  EXPECT_EQ(copy.Operator, "<");
  EXPECT_TRUE(copy.Temporary);
  EXPECT_FALSE(copy.Optional);
  EXPECT_EQ(copy.OwnerName, "o");
  EXPECT_EQ(copy.LeftEnd().ObjectKey, "x$x");
  EXPECT_EQ(copy.Conditions->Count(), 1);
}

TEST_F(MDRelationTest, EqualityRules) {
  TMDORelation& a = list_.AddRelation();
  TMDORelation& b = list_.AddRelation();
  SetEnds(a, "Clientes", "id", "vendas", "cli");
  // Table and field differ from those of a in case alone, which both comparisons ignore.
  SetEnds(b, "CLIENTES", "ID", "vendas", "cli");
  a.Cardinality = b.Cardinality = "1-N";
  EXPECT_TRUE(RelationEquals(a, b));
  EXPECT_TRUE(SameRelation(a, b));
  // Separates the two rules: an object key on one side matters to SameRelation but not to
  // RelationEquals.
  b.LeftEnd().ObjectKey = "cli$cli";
  EXPECT_TRUE(RelationEquals(a, b));
  EXPECT_FALSE(SameRelation(a, b));
  b.LeftEnd().ObjectKey.clear();
  b.Operator = "==";
  EXPECT_FALSE(RelationEquals(a, b));
  b.Operator = "=";
  // Connectors compare exactly, so "C" and "c" make the relations differ although names would
  // match.
  b.Connector = "C";
  a.Connector = "c";
  EXPECT_FALSE(RelationEquals(a, b));
  b.Connector = "c";
  ParseConditions(*b.Conditions, "x = 1", "");
  EXPECT_FALSE(RelationEquals(a, b));
  // The added condition keeps b from equalling a at index 0, so the search goes on and finds b
  // itself at index 1.
  EXPECT_EQ(list_.IndexOfEqual(b), 1);
  EXPECT_EQ(list_.IndexOfSame(a), 0);
}

TEST_F(MDRelationTest, SideOperations) {
  TMDORelation& r = list_.AddRelation();
  SetEnds(r, "t1", "a", "t2", "b");
  SetObjectEnds(r, "cli$cli", "id", "venda$venda", "cliente");
  r.Cardinality = "1-N";
  EXPECT_EQ(SideField(r, "T1", true), "a");
  EXPECT_EQ(SideField(r, "t1", false), "b");
  EXPECT_EQ(SideField(r, "t2", false), "a");
  // Neither end is at this table, so the left end's field is returned. SideObjectKey gives an
  // empty text in that situation.
  EXPECT_EQ(SideField(r, "none", true), "a");
  EXPECT_EQ(OtherTable(r, "t2"), "t1");
  std::string other;
  EXPECT_FALSE(OtherTableOf(r, "none", other));
  EXPECT_TRUE(TouchesTable(r, "t2"));
  EXPECT_EQ(CardinalityAt(r, "t2"), "N");
  EXPECT_EQ(CardinalityAt(r, "t3"), "");
  EXPECT_EQ(SideAttribute(r, "cli", true), "id");
  EXPECT_EQ(SideAttribute(r, "cli$cli", false), "cliente");
  EXPECT_EQ(SideObjectKey(r, "venda", false), "cli$cli");
  EXPECT_EQ(SideObjectKey(r, "x", true), "");
  EXPECT_EQ(SideCardinality(r, "venda", true), "N");
  EXPECT_EQ(SideCardinality(r, "venda", false), "1");
  // With both ends at one table the right end counts as own, hence "b".
  SetEnds(r, "t1", "a", "t1", "b");
  EXPECT_EQ(SideField(r, "t1", true), "b");
}

// Follows the count of freed relations through three lists. A temporary relation belongs to the
// list it was created with, whichever other lists hold it; one that is not temporary is freed by
// an owning list alone.
TEST_F(MDRelationTest, ATemporaryRelationIsFreedOnceByTheListThatMadeIt) {
  TCountedRelation::Freed = 0;
  TMDORelationsList maker(&universe_, false);
  auto* temporary = new TCountedRelation(&maker);
  temporary->Temporary = true;
  maker.AppendOwned(temporary, true);
  auto* declared = new TCountedRelation(&maker);
  maker.Append(declared);
  TMDORelationsList other(&universe_, false);
  // A second list may hold the relation too. Removing it there frees nothing, as that list did not
  // make it, and the pointer stays valid for the next step.
  other.Append(temporary);
  EXPECT_TRUE(other.Remove(temporary));
  EXPECT_EQ(TCountedRelation::Freed, 0);
  EXPECT_TRUE(maker.Remove(temporary));
  EXPECT_EQ(TCountedRelation::Freed, 1);
  // The list does not own its entries and this one is not temporary, so it survives the removal
  // and can be used again with Replace below.
  EXPECT_TRUE(maker.Remove(declared));
  EXPECT_EQ(TCountedRelation::Freed, 1);

  // Through Replace, in an owning list too.
  TMDORelationsList owning(&universe_, true);
  auto* copy = new TCountedRelation(&owning);
  copy->Temporary = true;
  owning.AppendOwned(copy, true);
  // Replacing the temporary copy frees it, which brings the count to 2. The relation put in its
  // place is then held by an owning list, and Clear frees that one as the third.
  owning.Replace(0, declared);
  EXPECT_EQ(TCountedRelation::Freed, 2);
  owning.Clear();
  EXPECT_EQ(TCountedRelation::Freed, 3);
}

// Both Append and Remove refuse a plain table relation by throwing, and the list stays empty.
TEST_F(MDRelationTest, OnlyObjectRelationsEnterTheList) {
  TRelation table;
  try {
    list_.Append(&table);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Assertion failed (dimmod\\MDOCore, line 17800)");
  }
  EXPECT_THROW(list_.Remove(&table), Exception);
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(MDRelationTest, OutriggersAndTheirManySide) {
  TMDO& owner = universe_.AddObject("venda", "venda", mtFact);
  TOutrigger& outrigger = owner.Outriggers->AddOutrigger();
  outrigger.FullName = "vendas.Cliente";
  // The lookup takes the full name in any case; the last segment alone does not find the
  // outrigger.
  EXPECT_EQ(owner.Outriggers->FindOutrigger("VENDAS.CLIENTE"), &outrigger);
  EXPECT_EQ(owner.Outriggers->FindOutrigger("cliente"), nullptr);
  TMDORelation& one = outrigger.Relations->AddRelation();
  one.Cardinality = "N-1";
  // "N-1" has its many side on the left and does not count; adding one "1-N" relation is enough to
  // turn the answer.
  EXPECT_FALSE(outrigger.HasManySide());
  outrigger.Relations->AddRelation().Cardinality = "1-N";
  EXPECT_TRUE(outrigger.HasManySide());
  EXPECT_EQ(CardinalityRight(one), "1");
}

TEST_F(MDRelationTest, TableRelationsOfAnObject) {
  TTableRelationsList relations(true);
  TRelation& made = relations.AddNewRelation();
  // The result is the index of the appended relation: 1, since the one made before it holds index
  // 0.
  EXPECT_EQ(relations.AppendTableRelation(new TRelation()), 1);
  EXPECT_EQ(&relations.TableRelationAt(0), &made);
  TRelationField spare;
  spare.Table = "t";
  spare.Field = "f";
  // The end's values are copied, so changing spare afterwards leaves the relation at table "t".
  made.SetLeftField(spare);
  spare.Table = "u";
  EXPECT_EQ(made.Left->Table, "t");
}

}  // namespace
}  // namespace kuv::MDModel
