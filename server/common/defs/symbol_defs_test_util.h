// Helpers shared by the tests of the field definitions.
#pragma once

#include <functional>
#include <string>

#include "platform/core/exception.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::test {

// The message of what f raises, or "(no error)".
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

inline TKUVSymbolDef& AddField(TKUVCustomSymbolDefs& defs, const std::string& name, char type, uint16_t size,
                               uint8_t decimals = 0) {
  TKUVSymbolDef& def = defs.AddSymbol(name);
  def.SetDataType(type);
  def.SetSize(size);
  def.SetDecimals(decimals);
  return def;
}

}  // namespace kuv::test
