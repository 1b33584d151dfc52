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
  bool HasValue = false;
  std::string PromptText;
  std::string Caption;
  std::string Expression;
  std::string ExtraText1;
  std::string ExtraText2;
  uint8_t Kind = 0;  // 0 one value, 1 list, 2 range, 3 date-time range
  TExprInfo ExprInfo;
  std::string Name;
  std::string DefaultText;
};

class TMDPromptList : public TItemList<TMDPrompt> {
 public:
  TMDPrompt& AddPrompt() { return AddItem(); }
  // New prompts with what the caller gave copied; the analysis' facts
  // (ValueFlag, Expression, ExprInfo, DefaultText) are not.
  void Assign(const TMDPromptList& source);
  void RemoveAutoAdded();

  bool Preparing = false;
};

class TMDSimpleFilter {
 public:
  void Assign(const TMDSimpleFilter& source);

  std::string Variable;
  TStringList Values;
};

class TMDSimpleFilterList : public TItemList<TMDSimpleFilter> {
 public:
  TMDSimpleFilter& AddFilter() { return AddItem(); }
  void Assign(const TMDSimpleFilterList& source);
};

}  // namespace kuv::MDModel
