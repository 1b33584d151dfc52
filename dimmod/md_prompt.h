#pragma once
// Prompts: the named parameters a query asks its caller for, and simple
// filters: a variable with a list of values that becomes a condition.
#include <cstdint>
#include <string>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_names.h"
#include "platform/values/variant.h"

namespace kuv::MDModel {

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
};

class TMDSimpleFilter {
 public:
  void Assign(const TMDSimpleFilter& source);

  std::string Variable;
  uint8_t Operator = 0;  // 0 one of Values, 1 between the two Values, 2 equal to the value
  TStringList Values;
};

class TMDSimpleFilterList : public TItemList<TMDSimpleFilter> {
 public:
  TMDSimpleFilter& AddFilter() { return AddItem(); }
  void Assign(const TMDSimpleFilterList& source);
};

}  // namespace kuv::MDModel
