// The multidimensional parsers on random and mutated texts: every failure is
// one of the system's exceptions and leaves no tree; a parsed tree prints
// back; nothing crashes or hangs (the suite runs under the sanitizers) or
// makes an allocation above the fuzz loops' ceiling of 64 MB.
#include <gtest/gtest.h>

#include "dimmod/md_expr_parser.h"
#include "dimmod/mdq_parser.h"
#include "server/common/expr/fuzz_texts.h"

namespace kuv::MDExpr {
namespace {

TEST(MDQFuzzTest, ParsersFailCleanly) {
  TExprParser expr;
  TCondParser cond;
  TMDQParser query;
  TCustomExprParser* parsers[] = {&expr, &cond, &query};
  int printed = 0;
  for (const std::string& text : FuzzTexts(3, 3000)) {
    for (TCustomExprParser* parser : parsers) {
      try {
        parser->Parse(text);
        parser->Root()->ToText();
        ++printed;
      } catch (const Exception&) {
        EXPECT_EQ(parser->Root(), nullptr) << text;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "foreign exception " << e.what() << " for: " << text;
      }
    }
  }
  EXPECT_GT(printed, 300);
}

}  // namespace
}  // namespace kuv::MDExpr
