#include "dimmod/md_expr_names.h"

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

std::string FunctionName(std::string_view text) {
  const size_t open = text.find('(');
  return open == std::string_view::npos ? std::string() : LowerCaseAscii(TrimBlanks(text.substr(0, open)));
}

bool IsWholeCall(const TExprNode& node) {
  if (!dynamic_cast<const TExprFunc*>(&node)) return false;
  const std::string name = LowerCaseAscii(node.GetName());
  return IsAggregateName(name) || name == "prompt" || name == "literal";
}

// Visits the names of a tree in order; a visitor answering a replacement
// node puts it in the name's place.
using TNameVisit = std::function<std::unique_ptr<TExprNode>(TExprNode& node)>;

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

bool IsAggregateName(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kNames = {"sum",    "min",        "max",  "avg",   "rank",
                                                              "drank",  "rsum",       "drsum", "count", "countd",
                                                              "collection", "list", "union", "none"};
  for (std::string_view known : kNames)
    if (known == name) return true;
  return false;
}

bool StartsWithAggregate(std::string_view text) { return IsAggregateName(FunctionName(text)); }
bool StartsWithPrompt(std::string_view text) { return FunctionName(text) == "prompt"; }
bool StartsWithLiteral(std::string_view text) { return FunctionName(text) == "literal"; }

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
    auto variable = TExprNode::CreateFrom<TExprVar>(node);
    variable->SetName(replace(node));
    return variable;
  });
  return parser.Root()->ToText();
}

std::string ReplaceExpressionNames(std::string_view text, const TStringList& replacements, bool withFunctions) {
  size_t counter = 0;
  return RewriteNames(text, withFunctions, false, [&](const TExprNode& node) {
    if (counter < replacements.size()) return replacements[counter++];
    return dynamic_cast<const TExprVar*>(&node) ? node.GetName() : node.SourceText();
  });
}

namespace {

uint8_t NodeKind(TMDUniverse& universe, const TExprNode& node) {
  if (dynamic_cast<const TExprConst*>(&node)) return 3;
  if (dynamic_cast<const TExprVar*>(&node)) {
    if (universe.Measures->FindMeasure(node.GetName())) return 2;
    return universe.Objects->FindByAlias(node.GetName()) ? 9 : 1;
  }
  if (dynamic_cast<const TExprFunc*>(&node)) {
    const std::string name = LowerCaseAscii(node.GetName());
    if (name == "prompt") return 4;
    if (name == "collection") return 6;
    if (IsAggregateName(name)) return 2;
  }
  uint8_t kind = 0;
  for (int i = 0; i < node.Count(); ++i) {
    const uint8_t child = NodeKind(universe, *node.GetNode(i));
    if (kind == 0 || kind == 3)
      kind = child;
    else if (kind == 1 || child == 1)
      kind = 8;
    else if ((kind >= 1 && kind <= 4) || kind == 7)
      kind = 7;
  }
  return kind;
}

}  // namespace

uint8_t ExpressionKind(TMDUniverse& universe, std::string_view text) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  return NodeKind(universe, *parser.Root());
}

}  // namespace kuv::MDModel
