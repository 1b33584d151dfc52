// The grouping a measure is computed at: common dimensions of a nested
// expression over several facts.
#include "dimmod/md_measure_grouping.h"

#include <gtest/gtest.h>

#include "dimmod/md_compile_test_util.h"
#include "dimmod/md_levels.h"

namespace kuv::MDModel {
namespace {

class MeasureGroupingTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // A second fact reaching Cliente once, and Produto twice (ambiguous).
    universe_.AddTableObject("Pedido", mtFact, "PEDIDO",
                             {{"Id", "PEDIDO", 3, 0}, {"Cliente", "CLIENTE", 3, 0}, {"Produto", "PRODUTO", 3, 0},
                              {"Brinde", "BRINDE", 3, 0}, {"Total", "TOTAL", 6, 0}},
                             "Id");
    universe_.Relate("Pedido$Pedido.Cliente", "Cliente$Cliente.Codigo", "N-1");
    universe_.Relate("Pedido$Pedido.Produto", "Produto$Produto.Codigo", "N-1");
    universe_.Relate("Pedido$Pedido.Brinde", "Produto$Produto.Codigo", "N-1");
  }
  // The level names each sub-member of the query's nested measure received in planning.
  std::vector<std::vector<std::string>> InferredLevels(const std::string& text) {
    Script(text);
    TMDQueryMember* nested = nullptr;
    for (TMDQueryMember* member : query_.Members)
      if (member->IsFact() && !member->ParentMember) nested = member;
    EXPECT_NE(nested, nullptr);
    std::vector<std::vector<std::string>> out;
    for (TMDQueryMember* sub : nested->SubMembers) {
      out.emplace_back();
      for (int i = 0; i < sub->MeasureLevels.Count(); ++i) out.back().push_back(sub->MeasureLevels.Item(i).LevelName);
    }
    return out;
  }
};

TEST_F(MeasureGroupingTest, NestedAggregatesGroupByTheDimensionsEveryFactReachesOnce) {
  using Levels = std::vector<std::vector<std::string>>;
  // Produto is reached twice from Pedido, so only Cliente is common.
  EXPECT_EQ(InferredLevels("select Cliente.UF, max(sum(Venda.Valor) - sum(Pedido.Total))"),
            (Levels{{"Cliente$Cliente.Codigo"}, {"Cliente$Cliente.Codigo"}}));
  // One fact: nothing to share.
  EXPECT_EQ(InferredLevels("select Cliente.UF, max(sum(Venda.Valor) - sum(Venda.Quantidade))"), (Levels{{}, {}}));
  // A sub-member naming levels of its own stops the inference.
  EXPECT_EQ(InferredLevels("select Cliente.UF, max(sum(Venda.Valor){l: Produto.Nome} - sum(Pedido.Total))"),
            (Levels{{"Produto.Nome"}, {}}));
}

}  // namespace
}  // namespace kuv::MDModel
