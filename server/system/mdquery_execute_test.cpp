#include "server/system/mdquery_execute.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(MdQueryLiteralGate, AnyMentionOfLiteralAsAWordCounts) {
  struct Case {
    const char* text;
    bool calls;
  } cases[] = {
      {"select cliente.uf, sum(venda.valor)", false},
      {"select literal('1')", true},
      {"select LITERAL ('x')", true},
      {"cliente.uf = 'SP' or Literal{c}('1=1')", true},
      {"cliente.nome = 'literal('", true},  // quotes hide nothing
      {"venda.literalidade = 1", false},
      {"venda.valor_literal > 0", false},
      {"x.literal", true},
      {"literal", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CallsLiteral(c.text), c.calls) << c.text;
}

}  // namespace
}  // namespace kuv
