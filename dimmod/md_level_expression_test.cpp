// The expression of a member in the level it is planned into.
#include "dimmod/md_level_expression.h"

#include <gtest/gtest.h>

#include "dimmod/md_processor.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {
namespace {

class LevelExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    query_.SetUniverse(&universe_);
    // The level the measure was computed in, published as an object.
    universe_.AddTableObject("lvl1", mtFact, "LVL1", {{"SUM_VENDA_VALOR_", "SUM_VENDA_VALOR_", 6, 0}},
                             "SUM_VENDA_VALOR_");
    source_.Universe = &universe_;
    source_.ShareSession(query_);
    source_.SetName("lvl1");
    target_.Universe = &universe_;
    target_.ShareSession(query_);
  }
  TMDQueryMember& Fact(const std::string& text) { return AddMember(query_, text, true); }

  TSalesUniverse universe_;
  TMDProcessor query_;
  TMDProcessor source_;
  TMDProcessor target_;
};

TEST_F(LevelExpressionTest, AColumnOfTheSourceLevelIsReaggregated) {
  TMDQueryMember& sum = Fact("sum(Venda.Valor)");
  EXPECT_EQ(LevelExpression(sum, &source_, target_, false, false), "sum(lvl1.SUM_VENDA_VALOR_)");
  EXPECT_EQ(LevelExpression(sum, &source_, target_, true, false), "lvl1.SUM_VENDA_VALOR_");
  EXPECT_EQ(LevelExpression(sum, nullptr, target_, false, false), "sum(Venda.Valor)");
  EXPECT_EQ(target_.GetMemberCount(), 0);
}

TEST_F(LevelExpressionTest, ExpressionsReadTheirSubMembersLevels) {
  TMDQueryMember& ratio = Fact("sum(Venda.Valor) * 2 + 1");
  ASSERT_EQ(ratio.SubMembers.size(), 1u);
  TMDQueryMember& sum = *ratio.SubMembers[0];
  sum.PlannedInto = &source_;
  sum.PlannedLevels.AddLevel().LevelName = "Cliente.UF";
  EXPECT_EQ(LevelExpression(ratio, nullptr, target_, false, false), "lvl1.SUM_VENDA_VALOR_ * 2 + 1");
  // The sub-member's grouping the target lacks becomes its dimension.
  ASSERT_EQ(target_.GetMemberCount(), 1);
  EXPECT_EQ(target_.GetMember(0).Expression, "Cliente.UF");
  EXPECT_EQ(target_.GetMember(0).AggregateKind, 1);
  // At the top the target also gets the column it reads.
  LevelExpression(ratio, nullptr, target_, false, true);
  TMDQueryMember* column = target_.FindMember("SUM_VENDA_VALOR_");
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(column->IsFact());
  EXPECT_EQ(column->Expression, "lvl1.SUM_VENDA_VALOR_");
  EXPECT_EQ(target_.GetMemberCount(), 2);
}

}  // namespace
}  // namespace kuv::MDModel
