#include "server/system/mdquery_execute.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(MdQueryLiteralGate, ACallOfLiteralOutsideTextConstantsCounts) {
  struct Case {
    const char* text;
    bool calls;
  } cases[] = {
      {"select cliente.uf, sum(venda.valor)", false},
      {"select literal('1')", true},
      {"select LITERAL ('x')", true},
      {"select literal\n('x')", true},
      {"cliente.uf = 'SP' or Literal{c}('1=1')", true},
      {"x.literal('1')", true},
      // A text constant only holds the word: no call.
      {"cliente.nome = 'literal(x)'", false},
      {"cliente.nome = \"literal(x)\"", false},
      {"cliente.nome = 'a' + \"literal('b')\"", false},
      // A quote inside the other kind of quotes ends nothing.
      {"cliente.nome = \"it's\" or literal('1=1')", true},
      {"cliente.nome = 'say \"hi' or literal('1=1')", true},
      // A text never closed hides nothing after its quote; a comment hides nothing.
      {"cliente.nome = 'x or literal(1)", true},
      {"cliente.nome = 'x or literal(' + 1", false},
      {"cliente.nome = 1 {literal('1=1')}", true},
      // The word alone, or inside another word, is no call.
      {"venda.literalidade = 1", false},
      {"venda.valor_literal > 0", false},
      {"literal", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CallsLiteral(c.text), c.calls) << c.text;
}

}  // namespace
}  // namespace kuv
