#pragma once
// The stored screen customisations of a parameter recordset (visible,
// required and read-only flags, caption, display order and group), laid
// over its definitions. The document renderer and the report methods share
// it.
#include <string>

#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/registry.h"

namespace kuv::Reports {

// Each definition with a stored entry under key takes the entry's values.
void ApplyCustomizations(TKUVCustomSymbolDefs& defs, const std::string& key, IntfPtr<IRegistry> registry);

}  // namespace kuv::Reports
