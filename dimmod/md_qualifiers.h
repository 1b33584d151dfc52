#pragma once
// The annotation blocks of member expressions: "{k: item, item}" after an
// operand, where k names the kind (l levels, f filters, p method
// parameters, r relations, b breaks, t tables).
#include <string>
#include <string_view>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDMeasureLevelList;
class TMDMethodParamList;

// Appends the items of every block of letter key. An item is flushed only by
// a comma inside a block or by the end of the text, so the last item of one
// block and the first of a following block of the same letter join.
void ExtractQualifierItems(char key, std::string_view text, TStringList& list);
// Removes every "{l:" block outside parentheses.
std::string RemoveLevelQualifier(std::string_view text);
// When enabled, removes the "{f:" blocks; a block ends with the "}" that
// brings the nesting of parentheses and braces back to 0.
std::string RemoveFilterQualifier(std::string_view text, bool enabled);
// Removes every "{" block outside parentheses.
std::string RemoveQualifiers(std::string_view text);
void ParseMeasureLevels(std::string_view text, TMDMeasureLevelList& list);
void ParseMethodParams(std::string_view text, TMDMethodParamList& list);
// The "r" items, or the "b" items when there are none; true for "r" items.
bool ExtractRelationItems(std::string_view text, TStringList& list);
void ExtractTableItems(std::string_view text, TStringList& list);
// For a name "f:x": appends "(x)" to text, after " and " when text is not empty.
void AppendFilterQualifier(std::string_view name, std::string& text);

}  // namespace kuv::MDModel
