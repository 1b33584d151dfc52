/*
 * Finds a field definition by name with a linear scan.
 */
#include "platform/data/field_defs.h"

#include "platform/text/ansi_case.h"

namespace kuv {

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  // The first match wins when names repeat.
  for (const auto& def : items_)
    if (AnsiSameText(def.Name, name)) return &def;
  return nullptr;
}

}  // namespace kuv
