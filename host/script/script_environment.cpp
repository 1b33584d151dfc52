/*
 * Keeps parameters under upper-case names and resolves a name from them before asking the call's
 * input.
 */
#include "host/script/script_environment.h"

#include "platform/text/ansi_case.h"

namespace kuv {

void TScriptParams::Set(const std::string& name, Variant value) { values_[AnsiUpperCase(name)] = std::move(value); }

const Variant* TScriptParams::Find(const std::string& name) const {
  auto it = values_.find(AnsiUpperCase(name));
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<Variant> FindScriptParam(const TScriptEnvironment& environment, const std::string& name) {
  // A parameter bound to null still counts as bound, so the input is not asked.
  if (const Variant* bound = environment.Params.Find(name)) return *bound;
  if (environment.Input != nullptr) return environment.Input->Value(name);
  return std::nullopt;
}

}  // namespace kuv
