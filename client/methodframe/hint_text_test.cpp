/*
 * Checks token replacement on its own and then the choice between a plain hint and an evaluated
 * one.
 */
#include "client/methodframe/hint_text.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {
namespace {

TEST(HintTextTest, SelfTokensAreReplacedByTheFieldsText) {
  EXPECT_EQ("quillomar.uf.Nome(SP, SELF_X, a.SELF)", ReplaceSelfTokens("quillomar.uf.Nome(SELF, SELF_X, a.SELF)", "SP"));
  // Brackets and the plus sign end a token, and the lower-case self matches too.
  EXPECT_EQ("[42]+42", ReplaceSelfTokens("[self]+SELF", "42"));
}

TEST(HintTextTest, PlainHintsStayAndExpressionsAreEvaluatedAsDefaults) {
  TkuvMethodView view;
  TKUVSymbolDef def(nullptr, kResultKind);
  def.SetDataType('A');
  def.SetSize(20);
  TFieldInfo info;
  info.Hint = "Sigla do estado";
  EXPECT_EQ("Sigla do estado", HintText(info, "SP", view, def));
  // HintText goes by the flag and HintExpression; this text with its equals sign is not parsed.
  info.Hint = "=SELF";
  info.HintIsExpression = 1;
  info.HintExpression = "SELF";
  EXPECT_EQ("SP", HintText(info, "SP", view, def));
}

}  // namespace
}  // namespace kuv
