/*
 * Turns the values checked in the column filters into one filter expression. FormatFilterValue
 * writes a field's value as a literal, FilterClause makes an item's comma-joined literals into an
 * equality, list or null test, and ColumnFilterExpression chains the clauses of the active items.
 */
#include "client/grids/filter_item.h"

#include "platform/data/field.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/expr_text.h"

namespace kuv {

namespace {

const std::string kNullValue = "\"NULL\"";

}  // namespace

std::string FormatFilterValue(TField& field) {
  if (field.IsNull()) return kNullValue;
  if (field.DataType() == TFieldType::ftBoolean) return field.AsBoolean() ? "TRUE" : "FALSE";
  return FilterLiteral(field.AsVariant().ToString());
}

std::vector<std::string> SplitFilterValues(const std::string& values) {
  std::vector<std::string> parts;
  std::string part;
  // The quote character now open, or 0 outside quotes. The other kind of quote inside it is plain
  // text.
  char quote = 0;
  for (char c : values) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      parts.push_back(std::exchange(part, {}));
      continue;
    }
    part += c;
  }
  // Empty text gives no parts, but a trailing comma gives an empty last one: TRUE, splits into
  // "TRUE" and "".
  if (!part.empty() || !values.empty()) parts.push_back(part);
  return parts;
}

// The null rows asked for with other values would not match " in [": they
// get their own test whenever the NULL item is among the values.
std::string FilterClause(const TFilterItem& item) {
  const std::string& f = item.FieldName;
  const std::string& v = item.Values;
  if (AnsiSameText(v, "True") || AnsiSameText(v, "False")) return "(" + f + " = " + v + ") and ";
  for (const std::string& part : SplitFilterValues(v))
    if (AnsiSameText(part, kNullValue)) return "((" + f + " = null ) or (" + f + " in [" + v + "])) and ";
  return "(" + f + " in [" + v + "]) and ";
}

std::string ColumnFilterExpression(const std::vector<std::unique_ptr<TFilterItem>>& items) {
  std::string expression;
  for (const auto& item : items)
    if (item->Active) expression += FilterClause(*item);
  DropTrailingAnd(expression);
  return expression;
}

void DropTrailingAnd(std::string& text) {
  constexpr size_t kAndLength = 5;
  // With no active item the text is empty; the size test keeps the unsigned subtraction from
  // wrapping.
  text.resize(text.size() >= kAndLength ? text.size() - kAndLength : 0);
}

}  // namespace kuv
