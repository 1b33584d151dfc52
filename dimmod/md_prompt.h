#pragma once
// Prompts: the named parameters a query asks its caller for, and simple
// filters: a variable with a list of values that becomes a condition.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_names.h"
#include "platform/core/stream.h"
#include "platform/values/variant.h"

namespace kuv::MDModel {

// The value a caller gives a prompt's parameter, by the parameter's name
// (null or empty when it gives none).
using TPromptValueOf = std::function<Variant(const std::string&)>;

class TMDPrompt {
 public:
  explicit TMDPrompt(bool valueFlag = false) : ValueFlag(valueFlag) {}

  bool AutoAdded = false;  // made by the compiler
  bool ValueFlag;
  Variant Value;
  Variant EndValue;  // the upper end of a range
  Variant Interval;  // a date range's interval code (0 other, 1 today, ...)
  bool HasValue = false;
  std::string PromptText;     // the prompt's argument as written
  std::string AttributeName;  // the attribute the prompt is compared with
  std::string Caption;
  std::string Expression;
  std::string ExtraText1;
  std::string ExtraText2;
  uint8_t Kind = 0;  // 0 one value, 1 list, 2 range, 3 date-time range
  TExprInfo ExprInfo;
  std::string Name;
  std::string DefaultText;
  std::string GroupName;  // prompts of one group: the caller fills one of them

  // Each stores its value, then HasValue tells whether the prompt now
  // restricts anything; called in this order they leave it true exactly when
  // the value (one value, list), the end (range) or the end or the interval
  // (date range) is neither null nor empty.
  void SetValue(const Variant& value);
  void SetEndValue(const Variant& value);
  void SetInterval(const Variant& value);
  // The values of the prompt's parameters, by its kind: the one named like
  // the prompt (one value, list), or Name + "_start" and "_end" (range) and
  // "_interval" (date range); HasValue as above.
  void TakeValues(const TPromptValueOf& valueOf);

 private:
  void UpdateHasValue(const Variant& stored);
};

class TMDPromptList : public TItemList<TMDPrompt> {
 public:
  TMDPrompt& AddPrompt() { return AddItem(); }
  // New prompts with what the caller gave copied; the analysis' facts
  // (ValueFlag, Expression, ExprInfo, DefaultText) and the range values,
  // interval and group are not.
  void Assign(const TMDPromptList& source);
  void RemoveAutoAdded();

  bool Preparing = false;
  // Set by a caller about to run the script: the compiler's prompts take
  // their values from it, and a condition on a prompt without a value is
  // left out. Unset, every condition stays (the script's form is asked for,
  // its prompts become parameters).
  TPromptValueOf ValueOf;
};

// What a simple filter asks of its variable.
inline constexpr uint8_t sfoIn = 0;       // one of the values
inline constexpr uint8_t sfoBetween = 1;  // between the two values
inline constexpr uint8_t sfoEqual = 2;    // equal to the value

class TMDSimpleFilter {
 public:
  // Copies the operator too, so that a copied "between" stays one.
  void Assign(const TMDSimpleFilter& source);

  std::string Variable;
  uint8_t Operator = sfoIn;
  TStringList Values;
};

// Stream form (md_simple_filter_stream.cpp) and text form
// (md_simple_filter_text.cpp) of the list.
class TMDSimpleFilterList : public TItemList<TMDSimpleFilter> {
 public:
  TMDSimpleFilter& AddFilter() { return AddItem(); }
  void Assign(const TMDSimpleFilterList& source);
  // The first filter of the variable (ASCII case-insensitive), or -1.
  int IndexOfVariable(std::string_view name) const;

  void SaveToStream(TStream& stream) const;
  // Replaces the list by the one read; a damaged stream raises and leaves
  // the list as it was.
  void LoadFromStream(TStream& stream);
  // Replaces the list by the filters of "variable operator constant"
  // pieces separated by ";" (a ";" inside a value cuts it too). A piece that
  // fails raises; the filters before it stay, and so does its own filter
  // with what was set before the failure.
  void ParseText(std::string_view text);

 private:
  void AddParsed(std::string_view piece);
};

}  // namespace kuv::MDModel
