#pragma once
// TBaseFunctionModule: the expression functions of method frames: "pos",
// the 1-based position of a text in another (0 when absent or empty).
#include <cstdint>
#include <string>

#include "server/common/expr/function_modules.h"

namespace kuv {

// The 1-based position of needle in text; 0 when absent or when needle is empty.
int32_t TextPos(const std::string& needle, const std::string& text);

class TBaseFunctionModule : public TExprFunctionModule {
 public:
  bool Call(TExprParser& parser, TExprFunc& node, Variant& value) override;
  void RegisterFunctions(std::vector<std::string>& names) override { names.push_back("pos"); }
};

// Hands one module to the process's expression functions; later calls do nothing.
void RegisterBaseFunctionModule();

}  // namespace kuv
