#pragma once
// What the compiler reads off a member expression's tree: the names it uses
// (attribute and measure variables, and optionally the calls of aggregates,
// "prompt" and "literal" as whole texts), the same names replaced, and the
// kind of expression.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dimmod/md_names.h"

namespace kuv::MDExpr {
class TExprNode;
}

namespace kuv::MDModel {

class TMDUniverse;

// The names in order; with functions, calls of aggregates, "prompt" and
// "literal" count as one name (their source text) and are not entered.
TStringList ExpressionNames(std::string_view text, bool withFunctions);
// The variables at any depth, outside calls of "prompt" and "literal".
TStringList ExpressionVariables(std::string_view text);
// The expression with its names (as ExpressionNames lists them) replaced in order.
std::string ReplaceExpressionNames(std::string_view text, const TStringList& replacements, bool withFunctions);
// The expression with each name, and with constants each constant, replaced
// by the text replace answers for its node.
using TNameReplacer = std::function<std::string(const MDExpr::TExprNode& node)>;
std::string RewriteNames(std::string_view text, bool withFunctions, bool withConstants, const TNameReplacer& replace);

}  // namespace kuv::MDModel
