/*
 * Parses expression text and lists or replaces the names in it. Listing and replacing share one
 * tree walk, so the names from ExpressionNames line up by position with the replacements given to
 * ReplaceExpressionNames, provided both use the same withFunctions. ExpressionVariables has its
 * own recursion, since it also looks inside aggregate calls. Each function parses the text anew
 * and shares no state with the others.
 */
#include "dimmod/md_member_names.h"

#include <array>
#include <functional>

#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

using MDExpr::TExprBlock;
using MDExpr::TExprConst;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

bool IsWholeCall(const TExprNode& node) {
  if (!dynamic_cast<const TExprFunc*>(&node)) return false;
  const std::string name = LowerCaseAscii(node.GetName());
  return TMDUniverse::IsAggregateFunction(name) || name == "prompt" || name == "literal";
}

// Visits the names of a tree in order; a visitor answering a replacement
// node puts it in the name's place.
using TNameVisit = std::function<std::unique_ptr<TExprNode>(TExprNode& node)>;

// For sum(a.x) + b.y, withFunctions visits sum(a.x) and b.y, while without it only b.y is visited:
// a whole call is then passed over together with its arguments. Other calls are entered if they
// are blocks.
void WalkNames(TExprBlock& block, bool withFunctions, bool withConstants, const TNameVisit& visit) {
  for (int i = 0; i < block.Count(); ++i) {
    TExprNode& node = *block.GetNode(i);
    const bool whole = withFunctions && IsWholeCall(node);
    const bool constant = withConstants && dynamic_cast<TExprConst*>(&node);
    if (whole || constant || dynamic_cast<TExprVar*>(&node)) {
      if (auto replacement = visit(node)) block.SetNode(i, std::move(replacement));
    } else if (!IsWholeCall(node)) {
      if (auto* nested = dynamic_cast<TExprBlock*>(&node)) WalkNames(*nested, withFunctions, withConstants, visit);
    }
  }
}

}  // namespace

// Names come in walk order with duplicates kept, since callers may match them by position. A whole
// call is listed by its source text.
TStringList ExpressionNames(std::string_view text, bool withFunctions) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  TStringList names;
  WalkNames(*parser.Root(), withFunctions, false, [&](TExprNode& node) -> std::unique_ptr<TExprNode> {
    names.push_back(dynamic_cast<TExprVar*>(&node) ? node.GetName() : node.SourceText());
    return nullptr;
  });
  return names;
}

namespace {

// Enters aggregate calls, so sum(a.x) yields a.x. The arguments of prompt and literal are left
// out.
void CollectVariables(const TExprNode& node, TStringList& names) {
  if (dynamic_cast<const TExprVar*>(&node)) {
    names.push_back(node.GetName());
    return;
  }
  if (dynamic_cast<const TExprFunc*>(&node)) {
    const std::string name = LowerCaseAscii(node.GetName());
    if (name == "prompt" || name == "literal") return;
  }
  for (int i = 0; i < node.Count(); ++i)
    if (const TExprNode* child = node.GetNode(i)) CollectVariables(*child, names);
}

}  // namespace

TStringList ExpressionVariables(std::string_view text) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  TStringList names;
  CollectVariables(*parser.Root(), names);
  return names;
}

std::string RewriteNames(std::string_view text, bool withFunctions, bool withConstants, const TNameReplacer& replace) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  WalkNames(*parser.Root(), withFunctions, withConstants, [&](TExprNode& node) -> std::unique_ptr<TExprNode> {
    // Whatever was visited, even a call or a constant, becomes a single variable node that carries
    // the replacement as its name.
    auto variable = TExprNode::CreateFrom<TExprVar>(node);
    variable->SetName(replace(node));
    return variable;
  });
  return parser.Root()->ToText();
}

std::string ReplaceExpressionNames(std::string_view text, const TStringList& replacements, bool withFunctions) {
  size_t counter = 0;
  return RewriteNames(text, withFunctions, false, [&](const TExprNode& node) {
    // When the list is too short, the remaining names keep their own text: a + b + c with
    // replacements x and y becomes x + y + c. Surplus replacements are ignored.
    if (counter < replacements.size()) return replacements[counter++];
    return dynamic_cast<const TExprVar*>(&node) ? node.GetName() : node.SourceText();
  });
}

}  // namespace kuv::MDModel
