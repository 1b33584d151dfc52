#pragma once
// TExprInfo: what the analysis of an expression found out about it. The
// model keeps one per side of a condition and per prompt and marks it not
// computed when the text it describes changes.
#include <cstdint>
#include <string>

namespace kuv::MDModel {

struct TExprInfo {
  bool Computed = false;
  uint8_t Kind = 0;  // the expression kind of TMDUniverse::ClassifyExpression
  std::string Caption;
  int32_t DataType = 0;  // a field-type code; -1 for a prompt's type name that names none
  int32_t Size = 0;
  std::string DataHint;
  std::string DisplayFormat;
  bool HasOrdering = false;
  std::string PromptExtra;  // the fourth argument of a prompt call
  std::string ErrorText;    // the message of a failed check; empty unless one failed
};

}  // namespace kuv::MDModel
