// The scanner and the constraint language on random and mutated texts: every
// failure is one of the system's exceptions; nothing crashes or hangs (the
// suite runs under AddressSanitizer and UndefinedBehaviorSanitizer) or makes
// an allocation above the fuzz loops' ceiling of 64 MB.
#include <gtest/gtest.h>

#include "server/common/expr/constraint_parser.h"
#include "server/common/expr/fuzz_texts.h"
#include "server/common/expr/scanner.h"

namespace kuv {
namespace {

// Runs body; a system exception is an answer, any other exception a fault.
template <class Body>
void ExpectSystemErrorsOnly(const std::string& text, Body body) {
  try {
    body();
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "foreign exception " << e.what() << " for: " << text;
  }
}

TEST(ExprFuzzTest, ScannerReadsAnyText) {
  TScanner scanner;
  scanner.SetKeywords({"and", "or"});
  for (const std::string& text : FuzzTexts(1, 3000)) {
    scanner.SetDelimiters(text.size() % 2 ? "()=><,;-+\\/*[]|$" : "");
    scanner.SetText(text);
    for (int i = 0; i < scanner.Tokens().Count(); ++i) {
      const TToken& t = *scanner.Tokens().Items(i);
      ASSERT_GE(scanner.OuterStart(t), 0) << text;
      ASSERT_LE(scanner.OuterEnd(t), static_cast<int32_t>(text.size())) << text;
    }
  }
}

TEST(ExprFuzzTest, ConstraintParsersFailCleanly) {
  TExprParser parser;
  TConstraintParser constraint;
  parser.OnGetVariable = [](TExprParser&, std::string_view name, Variant& value) {
    value = name.size() % 3 == 0 ? Variant::Null() : name.size() % 3 == 1 ? Variant(7) : Variant(std::string(name));
  };
  int parsed = 0;
  for (const std::string& text : FuzzTexts(2, 4000)) {
    parser.NullPropagation = text.size() % 2 == 0;
    ExpectSystemErrorsOnly(text, [&] {
      parser.SetExpression(text);
      ++parsed;
      parser.Evaluate();
    });
    ExpectSystemErrorsOnly(text, [&] { constraint.SetExpression(text); });
  }
  EXPECT_GT(parsed, 100);  // the mutations leave enough valid texts to reach evaluation
}

}  // namespace
}  // namespace kuv
