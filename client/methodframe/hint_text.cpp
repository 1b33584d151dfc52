/*
 * Builds a field's hint, either the plain text or the value of an expression into which the
 * field's text is spliced. HintText calls ReplaceSelfTokens first, so the evaluator sees the text
 * instead of SELF.
 */
#include "client/methodframe/hint_text.h"

#include <cctype>

#include "client/methodviews/field_defaults.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
// The cast keeps bytes above 127 from reaching isalnum as negative values, which is undefined.
bool IsHintNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }
}  // namespace

std::string ReplaceSelfTokens(const std::string& expression, const std::string& fieldText) {
  std::string result;
  size_t i = 0;
  while (i < expression.size()) {
    if (!IsHintNameChar(expression[i])) {
      result += expression[i++];
      continue;
    }
    size_t end = i;
    while (end < expression.size() && IsHintNameChar(expression[end])) ++end;
    const std::string token = expression.substr(i, end - i);
    // The whole token must match, in either case: a.SELF and SELF_X stay.
    result += SameTextAscii(token, "SELF") ? fieldText : token;
    i = end;
  }
  return result;
}

std::string HintText(const TFieldInfo& info, const std::string& fieldText, TkuvCustomMethodView& view,
                     const TKUVSymbolDef& def) {
  if (!info.HintIsExpression) return info.Hint;
  Variant value;
  EvaluateDefault(view, def, ReplaceSelfTokens(info.HintExpression, fieldText), value, {});
  return value.IsEmpty() || value.IsNull() ? std::string() : value.ToString();
}

}  // namespace kuv
