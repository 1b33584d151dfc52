/*
 * Moves conditions between parsed expression blocks, TMDConditionList trees and plain text.
 * Parsing and ready-made blocks share one recursive walk, AddConditions, which mirrors each nested
 * block as a nested list; ConditionListText walks the same nesting back into text. A condition's
 * value is kept as expression text with its quotes or brackets already in place, and ConditionText
 * writes it verbatim, so simple filter values pass SafeValue before they are stored.
 */
#include "dimmod/md_condition_text.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_expr_blocks.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sql_literal.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

using MDExpr::TCompExpr;
using MDExpr::TCondExpr;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

bool IsQuotedType(uint8_t fieldType) { return fieldType == 1 || fieldType == 9 || fieldType == 11; }

[[noreturn]] void RaiseBadValue(std::string_view value) {
  throw Exception(std::string("Valor de filtro inválido: "_w) + std::string(value));
}

// Unquoted text reaches the condition exactly as given, so it must first pass IsSqlNumber; quoted
// text relies on QuoteFilterText to pick a delimiter the value does not hold.
std::string SafeValue(std::string_view value, bool quoted) {
  if (!quoted) {
    if (!IsSqlNumber(value)) RaiseBadValue(value);
    return std::string(value);
  }
  return QuoteFilterText(value);
}

// Changes the tree in place, so it must run before the operands are turned into text. With prefix
// Sales, Year becomes Sales.Year, while Time.Year and :Year stay as they are.
void PrefixVariables(TExprNode& node, std::string_view prefix) {
  if (auto* variable = dynamic_cast<TExprVar*>(&node)) {
    const std::string name = variable->GetName();
    if (name.find('.') == std::string::npos && name.substr(0, 1) != ":")
      variable->SetName(std::string(prefix) + "." + name);
    return;
  }
  for (int i = 0; i < node.Count(); ++i)
    if (TExprNode* child = node.GetNode(i)) PrefixVariables(*child, prefix);
}

std::string ValueText(const TCompExpr& comparison) {
  std::string value = comparison.Right() ? comparison.Right()->ToText() : std::string();
  // The upper bound of "between" is a third operand.
  if (comparison.Count() > 2 && comparison.GetNode(2)) value += " and " + comparison.GetNode(2)->ToText();
  if (value.substr(0, 1) == ":") value = "prompt(\"" + value.substr(1) + "\")";
  return value;
}

void AddConditions(TMDConditionList& list, const TExprNode& block, std::string_view prefix) {
  // The reference cast throws std::bad_cast when the node is not a block.
  const auto& items = dynamic_cast<const MDExpr::TExprBlock&>(block);
  for (int i = 0; i < items.Count(); ++i) {
    const MDExpr::TExprItem& item = items.GetItem(i);
    // Added before the item's node is examined: an item that is neither a nested block nor a
    // comparison still leaves a condition holding just its logical operator.
    TMDCondition& condition = list.AddCondition();
    condition.SetLogical(LogicalOperatorIndex(item.OperatorText));
    if (auto* nested = dynamic_cast<TCondExpr*>(item.Node.get())) {
      AddConditions(condition.Conditions(), *nested, prefix);
      continue;
    }
    auto* comparison = dynamic_cast<TCompExpr*>(item.Node.get());
    if (!comparison) continue;
    const std::string op = comparison->OperatorText();
    if (!prefix.empty() && op != "exists" && op != "not exists") PrefixVariables(*comparison, prefix);
    condition.SetAttribute(comparison->Left() ? comparison->Left()->ToText() : std::string());
    condition.SetComparison(ComparisonOperatorIndex(LowerCaseAscii(TrimBlanks(op))));
    condition.SetValue(ValueText(*comparison));
  }
}

}  // namespace

std::string QuoteFilterText(std::string_view value) {
  const char quote = value.find('\'') == std::string_view::npos ? '\'' : '"';
  // Can only fail for the double quote, because the single quote is chosen only when the value
  // holds none. O'Neil comes out as "O'Neil".
  if (value.find(quote) != std::string_view::npos) RaiseBadValue(value);
  return quote + std::string(value) + quote;
}

std::string ConditionText(const TMDCondition& condition) {
  return "(" + condition.Attribute() + " " + std::string(ComparisonOperatorText(condition.Comparison())) + " " +
         condition.Value() + ")";
}

std::string ConditionListText(const TMDConditionList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    // The first condition's logical operator is not written, since nothing stands before it. Two
    // conditions joined by AND give ((a = 1) AND (b = 2)); one alone gives (a = 1).
    if (i > 0) out += " " + std::string(LogicalOperatorText(condition.Logical())) + " ";
    out += condition.Conditions().Count() > 0 ? ConditionListText(condition.Conditions()) : ConditionText(condition);
  }
  return list.Count() > 1 ? "(" + out + ")" : out;
}

bool ConditionListsEqual(const TMDConditionList* a, const TMDConditionList* b) {
  const bool a_empty = !a || a->Count() == 0;
  const bool b_empty = !b || b->Count() == 0;
  // Past this line both pointers are non-null, which the dereferences below depend on.
  if (a_empty || b_empty) return a_empty && b_empty;
  if (a->Count() != b->Count()) return false;
  // Pairs are compared by position, so the same conditions in another order count as different.
  for (int i = 0; i < a->Count(); ++i) {
    const TMDCondition& x = a->Item(i);
    const TMDCondition& y = b->Item(i);
    if (!SameTextAscii(x.Value(), y.Value()) || !SameTextAscii(x.Attribute(), y.Attribute()) ||
        x.Mode() != y.Mode() || x.Logical() != y.Logical() || x.Comparison() != y.Comparison() ||
        x.Conditions().Count() != y.Conditions().Count() || !ConditionListsEqual(&x.Conditions(), &y.Conditions()))
      return false;
  }
  return true;
}

std::string SimpleFilterValueText(TMDUniverse& universe, std::string_view attributeName, const TStringList& values,
                                  std::string_view separator) {
  if (values.empty()) return {};
  TMDOAttribute* attribute = universe.FindAttribute(attributeName, true);
  const bool quoted = IsQuotedType(attribute->GetDataType());
  if (values.size() == 1) return SafeValue(values[0], quoted);
  const bool bracketed = separator == ",";
  std::string out = bracketed ? "[" : "";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += separator;
    out += SafeValue(values[i], quoted);
  }
  return bracketed ? out + "]" : out;
}

void SimpleFiltersToConditions(TMDUniverse& universe, const TMDSimpleFilterList& filters, TMDConditionList& conditions) {
  for (int i = 0; i < filters.Count(); ++i) {
    const TMDSimpleFilter& filter = filters.Item(i);
    if (filter.Values.empty()) continue;
    const bool between = filter.Operator == 1;
    // A range needs both ends; one end alone would silently become "=".
    if (between && filter.Values.size() != 2)
      throw Exception(std::string("Filtro entre valores exige dois valores: "_w) + filter.Variable);
    // Built before the condition is added, so a rejected value leaves no half-filled condition
    // behind; conditions made from earlier filters stay in the list.
    const std::string value =
        SimpleFilterValueText(universe, filter.Variable, filter.Values, between ? " and " : ",");
    TMDCondition& condition = conditions.AddCondition();
    condition.SetLogical(loAnd);
    condition.SetAttribute(filter.Variable);
    // Matches the shape SimpleFilterValueText gives: a single value comes unbracketed and goes
    // with coEqual, several come as a bracketed list for coIn.
    condition.SetComparison(between ? coBetween : filter.Values.size() == 1 ? coEqual : coIn);
    condition.SetValue(value);
  }
}

void ConditionsFromBlock(TMDConditionList& list, const MDExpr::TExprNode& block) { AddConditions(list, block, ""); }

void ParseConditions(TMDConditionList& list, std::string_view text, std::string_view prefix) {
  // Empty text adds nothing and is not handed to the parser.
  if (text.empty()) return;
  MDExpr::TCondParser parser;
  parser.Parse(text);
  // Built aside, so that a failure leaves the list as it was.
  TMDConditionList parsed;
  AddConditions(parsed, *parser.Root(), prefix);
  // Appends: conditions already in the list stay in front of the parsed ones.
  for (int i = 0; i < parsed.Count(); ++i) list.AddCondition().Assign(parsed.Item(i));
}

}  // namespace kuv::MDModel
