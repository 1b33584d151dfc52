/*
 * Parses an expression into a node tree and prints the tree back as text in the cube's spelling.
 * Printed picks the form by node type and calls itself through FunctionText and BlockText for
 * nested nodes, so the changes reach every depth they print. The tree belongs to the parser, which
 * must live until printing is done.
 */
#include "reports/rendering/cube/cube_expression_rewrite.h"

#include "dimmod/md_expr_operands.h"
#include "dimmod/md_validating_parser.h"
#include "platform/text/ansi_case.h"

namespace kuv::Reports {
namespace {

using MDExpr::TExprBlock;
using MDExpr::TExprConst;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

std::string Printed(const TExprNode& node);

std::string FunctionText(const TExprFunc& call) {
  // Only the name is dropped, so "null_to_z(A)" becomes "(A)" and the parentheses still hold the
  // argument together.
  std::string out = SameTextAscii(call.GetName(), "null_to_z") ? std::string() : call.GetName();
  out += "(";
  for (int i = 0; i < call.Count(); ++i) {
    if (i > 0) out += ",";
    if (const TExprNode* argument = call.GetNode(i)) out += Printed(*argument);
  }
  return out + ")";
}

// As the block prints itself, with the operator of equality as "==".
std::string BlockText(const TExprBlock& block) {
  std::string out;
  for (int i = 0; i < block.Count(); ++i) {
    const MDExpr::TExprItem& item = block.GetItem(i);
    // An item without a node is skipped together with its operator.
    if (!item.Node) continue;
    std::string op = item.OperatorCode == MDExpr::opEqual ? std::string("==") : item.OperatorText;
    if (item.Not) op += op.empty() ? "not" : " not";
    if (item.Exists) op += op.empty() ? "exists" : " exists";
    if (!op.empty()) out += " " + op + " ";
    out += Printed(*item.Node);
  }
  // Only a nested block of several items gets parentheses; the root has no parent and prints bare.
  return block.Count() > 1 && block.Parent() ? "(" + out + ")" : out;
}

std::string Printed(const TExprNode& node) {
  if (const auto* constant = dynamic_cast<const TExprConst*>(&node))
    return constant->Kind() == MDExpr::ckNull || constant->GetValue().IsNull() ? "0" : constant->ToText();
  if (dynamic_cast<const TExprVar*>(&node)) return UpperCaseAscii(node.GetName());
  if (const auto* call = dynamic_cast<const TExprFunc*>(&node)) return FunctionText(*call);
  if (const auto* block = dynamic_cast<const TExprBlock*>(&node)) return BlockText(*block);
  return node.ToText();
}

std::string Trimmed(const std::string& text) {
  // An operator on the first item prints with a blank before it, which is removed here.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string RewriteForCube(std::string_view expression) {
  MDModel::TMDExprParser parser(nullptr, "");
  parser.Parse(expression);
  return Trimmed(Printed(*parser.Root()));
}

}  // namespace kuv::Reports
