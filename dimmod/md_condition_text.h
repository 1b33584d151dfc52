#pragma once
// Conditions from and to text, the null-tolerant equality of condition
// lists, and simple filters turned into conditions.
#include <string>
#include <string_view>

#include "dimmod/md_names.h"

namespace kuv::MDExpr {
class TExprNode;
}

namespace kuv::MDModel {

class TMDCondition;
class TMDConditionList;
class TMDSimpleFilterList;
class TMDUniverse;

// A text as a quoted value: in the quote it does not hold ('' first); a
// text with both quotes raises "Valor de filtro inválido: <text>", so no
// value can close its quote early.
std::string QuoteFilterText(std::string_view value);
// "(" attribute " " symbol " " value ")".
std::string ConditionText(const TMDCondition& condition);
// The conditions joined by " AND " / " OR ", nested lists as their own text,
// more than one condition in parentheses.
std::string ConditionListText(const TMDConditionList& list);
// Nil and empty lists are equal; else same count and each pair equal
// (texts ignoring ASCII case, mode, logical and comparison, nested lists).
bool ConditionListsEqual(const TMDConditionList* a, const TMDConditionList* b);
// The values as a condition value: one value alone, several as "[a,b]"
// (or, with the separator " and ", as a range "a and b").
// Values of text attributes (field types 1, 9, 11) are quoted with the quote
// they do not hold; other values must be numbers. Raises "Valor de filtro
// inválido: <value>" for a value with both quotes or a non-number, and the
// universe's message for an attribute it does not know.
std::string SimpleFilterValueText(TMDUniverse& universe, std::string_view attributeName, const TStringList& values,
                                  std::string_view separator = ",");
// A condition "AND variable = value", "AND variable in [values]" or, for a
// range filter (operator 1, exactly two values), "AND variable between a and
// b" for each filter with values.
void SimpleFiltersToConditions(TMDUniverse& universe, const TMDSimpleFilterList& filters, TMDConditionList& conditions);
// Parses text as conditions into list. With a prefix, variables without "."
// (except prompt references ":name") get prefix "." in front, except under
// "exists"; a value ":p" becomes prompt("p"). Raises the parser's errors.
void ParseConditions(TMDConditionList& list, std::string_view text, std::string_view prefix);
// The conditions of a parsed condition block (a query's where block).
void ConditionsFromBlock(TMDConditionList& list, const MDExpr::TExprNode& block);

}  // namespace kuv::MDModel
