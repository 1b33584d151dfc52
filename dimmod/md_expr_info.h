#pragma once
// TExprInfo: what the analysis of an expression found out about it. The
// model keeps one per side of a condition and per prompt and marks it not
// computed when the text it describes changes.
#include <cstdint>
#include <string>

namespace kuv::MDModel {

struct TExprInfo {
  bool Computed = false;
  uint8_t Kind = 0;
  std::string Caption;
  uint8_t DataType = 0;
  int32_t Size = 0;
  std::string Hints;
  std::string PromptText;
};

}  // namespace kuv::MDModel
