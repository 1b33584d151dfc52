/*
 * Writes a variant as literal text for a condition, trying numbers, then dates and booleans, then
 * text; other kinds give an empty string.
 */
#include "reports/dashboards/items/context_literal.h"

#include "dimmod/md_condition_text.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"

namespace kuv::Reports {

namespace {

constexpr std::string_view kDateTimeLiteral = R"(mm"/"dd"/"yyyy hh":"nn":"ss)";

}  // namespace

std::string DotFloatText(double value) {
  std::string text = FloatToStr(value);
  for (char& c : text)
    if (c == DecimalSeparator()) c = '.';
  return text;
}

std::string QuotedDateText(double value, std::string_view format) {
  return "'" + FormatDateTime(format, value) + "'";
}

std::string ContextLiteral(const Variant& value, bool dateAttribute) {
  if (value.IsOrdinal()) return IntToStr(value.ToInt64());
  if (value.IsFloat()) return DotFloatText(value.ToDouble());
  switch (value.VarType()) {
    case varDate:
      return QuotedDateText(value.ToDate(), kDateTimeLiteral);
    case varBoolean:
      return value.ToBool() ? "'T'" : "'F'";
    default:
      break;
  }
  if (!value.IsText()) return {};
  const std::string text = value.ToString().substr(0, 255);
  TDateTime date = 0;
  // Text that reads as a date is rewritten in the fixed date format for a date attribute; if it
  // does not parse, it is quoted as ordinary text.
  if (dateAttribute && TryStrToDateTime(text, date)) return QuotedDateText(date, kDateTimeLiteral);
  return MDModel::QuoteFilterText(text);
}

}  // namespace kuv::Reports
