#pragma once
// The break choices of a report's tables: one text parameter per table that
// has breaks, named after the table item, whose value picks the breaks that
// stay on. Its lookup lists each break by number with the captions of the
// break's items. The document renderer and the report methods share these.
#include <string>
#include <string_view>

#include "server/common/defs/symbol_defs.h"

namespace kuv::Reports {

class TMDTableBreak;
class TMDTableLayout;

inline constexpr const char* kBreaksSuffix = "_breaks";

// Where the new field goes: the number of fields before it, or that number
// counting the field itself.
enum class TBreakFieldPosition { FieldsBefore, CountingItself };

// The captions of the break's items joined by ", ", " e " before the last.
std::string BreakChoiceLabel(TMDTableBreak& tableBreak);

// Adds the break-choice field of the table to defs; a table without breaks
// adds none and answers nullptr.
TKUVSymbolDef* AddBreakChoiceField(TKUVCustomSymbolDefs& defs, TMDTableLayout& table, TBreakFieldPosition position);

// Switches the table's breaks from the field's value: its first and last
// characters are dropped and the rest read as single-quoted numbers; an
// empty list keeps every break on, else a break stays on only when its
// number is listed.
void ApplyBreakChoices(TMDTableLayout& table, std::string_view value);

}  // namespace kuv::Reports
