/*
 * Turns one side of a filter condition into SQL. FilterValue collects the names, calls and
 * constants of the expression, has NameValue work out the SQL for each, and substitutes the
 * results back into the text. NameValue tries constants and literal calls first, then prompts,
 * then aggregates, and last attributes, which must have a matching query member. The context's
 * Mode decides between parameters, macros, column names and written values, and MemberValue
 * reports through the same context that an aggregate was used.
 */
#include "dimmod/md_filter_value.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_compiler_prompts.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_tree.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_member_sql.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_qualifiers.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_set.h"
#include "dimmod/md_sql_literal.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

using MDExpr::TExprConst;
using MDExpr::TExprNode;

constexpr const char* kFilterError = "Erro ao atribuir valor dos filtros";

// The quoted slashes are literal text, so the result is month/day/year whatever the date separator
// in force: 5 March 2024 gives 03/05/2024.
std::string DateText(double date) { return FormatDateTime("mm\"/\"dd\"/\"yyyy", date); }

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  // At least one digit is required, so "-" or "." alone is not a number and gets quoted.
  bool digits = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      digits = true;
    else if (text[i] != '.')
      return false;
  }
  return digits;
}

// A constant of a condition: text as an SQL literal, a set as a list of
// literals (numbers as written).
std::string ConstantSQL(const TExprConst& constant) {
  if (constant.Kind() == MDExpr::ckText) return SqlLiteral(constant.GetValue().ToString());
  if (constant.Kind() != MDExpr::ckSet) return constant.ToText();
  // A value that is no set leaves the pointer empty, and the result is then "[]".
  IntfPtr<MDExpr::ISet> set = MDExpr::AsMDSet(constant.GetValue());
  std::string out;
  for (int i = 0; set && i < set->Count(); ++i) {
    const std::string item = set->Item(i);
    // Numbers stay bare only if no member was quoted: (1, 2) gives [1,2], but in ('a', 1) both
    // become literals, so that the list keeps one type.
    out += (i ? "," : "") + (IsNumber(item) && !set->QuotedItems() ? item : SqlLiteral(item));
  }
  // Square brackets mark the list until FilterValue swaps them for parentheses.
  return "[" + out + "]";
}

// The prompt may not be found. Type and size are then 0 and the value is empty, but the text is
// still built from the prompt's name.
std::string PromptValue(TMDProcessor& level, TMDCondition& condition, const std::string& call, uint8_t mode) {
  TMDPrompt* prompt = FindPrompt(level, call, condition.Attribute());
  const std::string name = PromptName(level, call, condition.Attribute());
  const uint8_t type = prompt ? prompt->ExprInfo.DataType : 0;
  const int32_t size = prompt ? prompt->ExprInfo.Size : 0;
  const Variant value = prompt ? prompt->Value : Variant();
  // A list prompt's value is an array: only its name is written.
  const std::string text = value.IsArray() ? std::string() : value.ToString();
  switch (condition.Comparison()) {
    case coBetween: {
      // The upper bound is always passed as text of up to 50 characters, so that the time can be
      // appended before the cast to a timestamp. This makes the range include the whole last day.
      const std::string end_of_day =
          " and cast(" + ValueLiteral(name + "_end", 1, 50, value, mode) + " || cast(\" 23:59:59\" as varchar(10)) AS TIMESTAMP)";
      if (condition.AttributeInfo.DataType == 11) {
        // For a date-time attribute the choice is left to the parameter ending in "_interval": 0
        // takes the start and end parameters, 1 to 6 take ready-made periods whose dates are
        // computed now and written into the text.
        std::string out = "#select(" + name + "_interval,0:{" + ValueLiteral(name + "_start", type, size, value, mode) +
                          end_of_day + "},";
        for (int selector = 1; selector <= 6; ++selector) {
          double first = 0, last = 0;
          CurrentPeriodBounds(selector, first, last);
          out += std::to_string(selector) + ":{\"" + DateText(first) + "\" and \"" + DateText(last) + " 23:59:59\"},";
        }
        // Every entry ends with a comma, and the last one is turned into the closing parenthesis.
        out.back() = ')';
        return out;
      }
      // A date prompt on another attribute type also needs its end extended to the last second of
      // the day.
      if (type == 9) return ValueLiteral(name + "_start", type, size, value, mode) + end_of_day;
      if (mode == 2) return "#replace(" + name + "_start) and #replace(" + name + "_end)";
      return ValueLiteral(name + "_start", type, size, value, mode) + " and " +
             ValueLiteral(name + "_end", type, size, value, mode);
    }
    case coIn:
    case coNotIn:
      return "#replace(" + name + ")";
    default:
      // A value with a percent sign goes through the macro instead of a typed parameter.
      if (mode == 2 || text.find('%') != std::string::npos) return "#replacet(" + name + ")";
      return ValueLiteral(name, type, size, value, mode);
  }
}

// The SQL of the member that gives a name or an aggregate call.
std::string MemberValue(TMDProcessor& level, TMDQueryMember& member, TConditionContext& context) {
  // Recorded before the mode is looked at, so the caller learns of the aggregate whichever way the
  // member is written.
  if (member.AggregateKind != 0) context.Aggregated = true;
  if (context.Mode == 3) return member.ColumnName;
  uint8_t kind = 0;
  if (context.Mode == 2) return MemberOutput(level, member, "#viewname()", false, kind, true);
  // Binding comes before MemberSQL, which works on the member as bound.
  if (context.QueryObject) member.Bind(context.QueryObject);
  bool grouping = true;
  return MemberSQL(level, member, grouping, true);
}

}  // namespace

// Outside mode 3 the value is not written at all, only a typed parameter: name P with type 1 and
// size 20 gives cast(:P as varchar(20)). In mode 3 the value itself is written in the form its
// type needs.
std::string ValueLiteral(const std::string& name, uint8_t dataType, int32_t size, const Variant& value, uint8_t mode) {
  if (mode != 3) return "cast(:" + name + " as " + SqlColumnType(dataType, size) + ")";
  try {
    switch (dataType) {
      case 1: {
        const std::string text = value.ToString();
        // The text is not escaped but enclosed in the kind of quote it does not contain: it's
        // becomes "it's". With both kinds present neither would work, so that raises.
        const bool single = text.find('\'') != std::string::npos;
        const bool dbl = text.find('"') != std::string::npos;
        if (single && dbl) throw Exception("Valor com aspas simples e duplas: " + text);
        return single ? "\"" + text + "\"" : "'" + text + "'";
      }
      case 2:
      case 3:
      case 4:
        return std::to_string(value.ToInt());
      case 5:
        return value.ToBool() ? "True" : "False";
      case 6:
      case 7:
      case 8: {
        // The conversion uses the current decimal separator, which is put back to a point for the
        // expression.
        std::string text = FloatToStr(value.ToDouble());
        for (char& c : text)
          if (c == DecimalSeparator()) c = '.';
        return text;
      }
      case 9:
      case 10:
      case 11:
        return "'" + DateText(value.ToDouble()) + "'";
      default:
        throw Exception(kFilterError);
    }
  } catch (const Exception& e) {
    // Conversion errors get the common prefix and keep their own message after it.
    throw Exception(std::string(kFilterError) + ": " + e.Message());
  }
}

namespace {

// The SQL one name, call or constant of a condition side stands for.
std::string NameValue(TMDProcessor& level, TMDCondition& condition, const std::string& name,
                      TConditionContext& context) {
  // Constants and "literal" calls come as their source text; a path is neither.
  if (!MDExpr::IsDottedPath(name)) {
    MDExpr::TExprParser parser;
    parser.Parse(name);
    // Only a text that is one single operand can be a constant or a literal call; anything longer
    // is left to the lookups below.
    const TExprNode* node = parser.Root()->Count() == 1 ? parser.Root()->GetNode(0) : nullptr;
    if (const auto* constant = dynamic_cast<const TExprConst*>(node)) return ConstantSQL(*constant);
    if (TMDUniverse::StartsWithLiteral(name)) {
      const auto* call = dynamic_cast<const MDExpr::TExprFunc*>(node);
      const std::string_view argument = call ? TrimBlanks(call->ArgumentText()) : std::string_view();
      // Drops the first and last character of the argument, its quotes, so literal('x') stands for
      // x. An argument shorter than two characters gives nothing.
      return argument.size() < 2 ? std::string() : std::string(argument.substr(1, argument.size() - 2));
    }
  }
  if (TMDUniverse::StartsWithPrompt(name)) return PromptValue(level, condition, name, context.Mode);
  if (TMDUniverse::StartsWithAggregate(name)) {
    // Members are sought under the translated name, so the call has to be translated first.
    TMDQueryMember* member = level.FindMember(level.Translate(name));
    if (member) return MemberValue(level, *member, context);
    // For this class of level a missing aggregate leaves its place empty instead of stopping the
    // build.
    if (condition.LevelClass == 4) return std::string();
    throw Exception("Error building condition: Attribute " + name + " could not be found");
  }
  TMDQueryMember* member = level.FindMemberByAttribute(name);
  // Only a name that is no attribute gets this second try by expression. A known attribute without
  // a member goes on to the errors below.
  if (!member && !level.Universe->FindAttribute(name, false)) member = level.FindMember(level.Translate(name));
  if (!member && !SideApplies(level, name, level.Universe->ClassifyExpression(name), false))
    throw Exception(std::string("O atributo ") + name +
                    std::string(" não pode ser utilizado como condição, pois seu nível está abaixo do utilizado na "
                                "consulta."_w));
  if (!member) throw Exception("Error building condition: Attribute " + name + " could not be found");
  const std::string value = MemberValue(level, *member, context);
  // Empty SQL would leave a gap in the condition, so it is reported as an attribute outside the
  // query level.
  if (value.empty())
    throw Exception("Can not bind attribute: The attribute " + member->Expression +
                    " can not be used as a filter because it is not at the query level.");
  return value;
}

}  // namespace

std::string FilterValue(TMDProcessor& level, TMDCondition& condition, const std::string& expression,
                        TConditionContext& context) {
  TStringList names;
  level.Universe->CollectNames(expression, names, true, true, false);
  TStringList replacements;
  // One replacement per name, in the order the names were collected, because substitution goes by
  // position. An empty result must therefore still take its place.
  for (const std::string& name : names) replacements.push_back(NameValue(level, condition, name, context));
  std::string text = expression;
  level.Universe->SubstituteNames(text, replacements, true, false, true);
  text = std::string(TrimBlanks(RemoveQualifiers(text)));
  // Only in and not in take a list, so [1,2] becomes (1,2) just for them. Qualifiers and blanks
  // are removed beforehand, otherwise the bracket might not be the first character.
  if ((condition.Comparison() == coIn || condition.Comparison() == coNotIn) && !text.empty() && text[0] == '[')
    text = "(" + text.substr(1, text.size() - 2) + ")";
  return text;
}

}  // namespace kuv::MDModel
