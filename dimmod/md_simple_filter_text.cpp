// Text form of a simple filter list: pieces separated by ";", each
// "variable operator constant" in the expression language, the operator
// "in" (a set constant, in brackets or parentheses), "between" (a set of
// two) or "=".
#include <memory>

#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_set.h"
#include "platform/core/exception.h"

namespace kuv::MDModel {

namespace {

uint8_t FilterOperator(uint8_t code) {
  switch (code) {
    case MDExpr::opEqual: return sfoEqual;
    case MDExpr::opIn: return sfoIn;
    case MDExpr::opBetween: return sfoBetween;
    default: throw Exception("Operator not supported in simple filters.");
  }
}

// The constant, also inside the parentheses of "in (...)".
const MDExpr::TExprConst* FilterConstant(const MDExpr::TExprNode* node) {
  if (auto* group = dynamic_cast<const MDExpr::TExprBlock*>(node); group && group->Count() == 1)
    node = group->GetNode(0);
  return dynamic_cast<const MDExpr::TExprConst*>(node);
}

// A set's items in order; any other constant's text alone (a text
// unquoted, others as written).
void AddConstantValues(const MDExpr::TExprConst& constant, TStringList& values) {
  if (constant.Kind() == MDExpr::ckSet) {
    const IntfPtr<MDExpr::ISet> set = MDExpr::AsMDSet(constant.GetValue());
    for (int i = 0; i < set->Count(); ++i) values.push_back(set->Item(i));
  } else {
    values.push_back(constant.Kind() == MDExpr::ckText ? constant.GetValue().ToString() : constant.SourceText());
  }
}

}  // namespace

void TMDSimpleFilterList::ParseText(std::string_view text) {
  Clear();
  while (!text.empty()) {
    const size_t cut = text.find(';');
    const std::string_view piece = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    AddParsed(piece);
  }
}

void TMDSimpleFilterList::AddParsed(std::string_view piece) {
  MDExpr::TExprParser parser;
  parser.Parse(piece);
  const MDExpr::TExprBlock& expression = *parser.Root();
  TMDSimpleFilter& filter = AddFilter();
  const auto* variable = dynamic_cast<const MDExpr::TExprVar*>(expression.GetNode(0));
  if (!variable) throw Exception("Variable required at left member of simple filters.");
  filter.Variable = variable->GetName();
  const MDExpr::TExprItem& second = expression.GetItem(1);
  filter.Operator = FilterOperator(second.OperatorCode);
  const MDExpr::TExprConst* constant = FilterConstant(second.Node.get());
  if (!constant) throw Exception("Expressions not supported for simple filters. Only constants are allowed.");
  AddConstantValues(*constant, filter.Values);
}

}  // namespace kuv::MDModel
