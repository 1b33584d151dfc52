/*
 * Checks how condition expressions get their values from the frame's hooks and when an evaluation
 * raises. The fixture supplies fixed field values and a nested record with two rows, and single
 * tests add a method hook or use an evaluator without hooks. The last test separates a condition
 * that is itself Null from a comparison with a Null field.
 */
#include "client/methodframe/frame_conditions.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/values/value_errors.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

// ITENS holds two rows with PRODUTO "P1" and "P2".
std::unique_ptr<TkuvRecordset> ItemRows() {
  // The column is defined before the rows are appended, since AppendValues passes bare values
  // without column names.
  auto rows = std::make_unique<TkuvRecordset>();
  auto defs = std::make_unique<TKUVSymbolDefs>(kResultKind);
  defs->AddSymbol("PRODUTO").SetDataType('A');
  defs->SymbolByName("PRODUTO").SetSize(5);
  rows->SetFieldDefs(std::move(defs));
  for (const char* p : {"P1", "P2"}) rows->AppendValues(std::vector<Variant>{Variant(std::string(p))});
  return rows;
}

class FrameConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conditions_.FieldValue = [](const std::string& field) {
      if (field == "ATIVOS") return Variant(true);
      if (field == "UF") return Variant(std::string("SP"));
      // Names not listed here come out Null; the tests use VAZIO as such an empty field.
      return Variant::Null();
    };
    conditions_.NestedRows = [](const std::string& record) {
      // Only the part before the dot may reach the hook; the column name is applied later to the
      // rows it returns.
      EXPECT_EQ("ITENS", record);
      return ItemRows();
    };
  }
  TFrameConditions conditions_;
};

TEST_F(FrameConditionsTest, NamesAreFieldValuesAndRecordColumnsAreSets) {
  EXPECT_TRUE(conditions_.Evaluate("ATIVOS"));
  EXPECT_TRUE(conditions_.Evaluate("UF = 'SP'"));
  EXPECT_FALSE(conditions_.Evaluate("UF = 'RJ'"));
  Variant set = conditions_.Value("ITENS.PRODUTO");
  IntfPtr<ISet> items = AsSet(set);
  ASSERT_TRUE(items);
  EXPECT_EQ(2, items->Count());
  EXPECT_TRUE(items->Contains("P2"));
  EXPECT_TRUE(conditions_.Evaluate("'P1' in ITENS.PRODUTO"));
}

TEST_F(FrameConditionsTest, FunctionCallsTheServerMethodWithArgumentsByPosition) {
  std::string called;
  std::vector<Variant> received;
  // The hook stores what it receives so that it can be checked after the evaluation. It returns a
  // one-value row, which Call unwraps to a plain 1, and so the comparison with 1 holds.
  conditions_.CallMethod = [&](const std::string& method, const std::vector<Variant>& arguments) {
    called = method;
    received = arguments;
    return std::vector<Variant>{Variant(1)};
  };
  EXPECT_TRUE(conditions_.Evaluate("quillomar.clientes.Ativo(UF, 3) = 1"));
  EXPECT_EQ("quillomar.clientes.Ativo", called);
  ASSERT_EQ(2u, received.size());
  EXPECT_EQ("SP", received[0].ToString());
  EXPECT_EQ(3, received[1].ToInt());
}

TEST_F(FrameConditionsTest, WithoutADataSetEveryVariableIsNull) {
  TFrameConditions empty;
  EXPECT_TRUE(empty.Value("ATIVOS").IsNull());
  // This uses the fixture's conditions, which have a data set, so the exception comes from the
  // incomplete expression.
  EXPECT_THROW(conditions_.Evaluate("UF = "), std::exception);
}

// A wizard step or an enabled condition that comes out null cannot be read
// as true or false: the caller hears of it. A comparison with an empty field
// is an answer, so it does not raise.
TEST_F(FrameConditionsTest, AConditionThatComesOutNullRaisesAComparisonWithAnEmptyFieldDoesNot) {
  // Null passes through "and", "or", "not" and "+"; even "ATIVOS or VAZIO" raises, although its
  // left side is true.
  for (const char* raising : {"VAZIO", "VAZIO and ATIVOS", "ATIVOS or VAZIO", "not VAZIO", "VAZIO + 1"})
    EXPECT_THROW(conditions_.Evaluate(raising), EVariantTypeCastError) << raising;
  // The loop above already requires the exception for this expression; this block pins its
  // message.
  try {
    conditions_.Evaluate("VAZIO");
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ("Could not convert variant of type (Null) into type (Boolean)", e.Message());
  }
  // In an equality Null matches the empty string, so "VAZIO = ''" is true; against 0 it is neither
  // greater nor less.
  const std::pair<const char*, bool> answered[] = {
      {"VAZIO = 'SP'", false}, {"VAZIO = ''", true}, {"VAZIO <> 'SP'", true}, {"VAZIO > 0", false}, {"VAZIO < 0", false}};
  for (const auto& [expression, truth] : answered) EXPECT_EQ(truth, conditions_.Evaluate(expression)) << expression;
}

}  // namespace
}  // namespace kuv
