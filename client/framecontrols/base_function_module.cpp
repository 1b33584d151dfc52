/*
 * Adds pos to the expression language: the module recognises a call by name and argument count,
 * and TextPos does a case-sensitive search.
 */
#include "client/framecontrols/base_function_module.h"

#include "server/common/expr/constraint_nodes.h"

namespace kuv {

int32_t TextPos(const std::string& needle, const std::string& text) {
  // Without this test find would answer 0 for an empty needle, and the result would be 1.
  if (needle.empty()) return 0;
  size_t at = text.find(needle);
  // find counts from 0: "b" in "abc" is at 1 and becomes 2, leaving 0 free for absent.
  return at == std::string::npos ? 0 : int32_t(at) + 1;
}

bool TBaseFunctionModule::Call(TExprParser&, TExprFunc& node, Variant& value) {
  if (node.Name() != "pos" || node.Count() != 2) return false;
  value = Variant(TextPos(node.BlockAt(0).ValueAsString(), node.BlockAt(1).ValueAsString()));
  return true;
}

void RegisterBaseFunctionModule() {
  static const bool registered = [] {
    ExprFunctionModules().RegisterModule(std::make_unique<TBaseFunctionModule>());
    return true;
  }();
  (void)registered;
}

}  // namespace kuv
