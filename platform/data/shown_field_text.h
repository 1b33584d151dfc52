#pragma once
// A field's value as a reader sees it in a grid cell or a report cell: a
// number by the given display format, else in its shortest form, in the
// process's display separators; any other value by its display text.
#include <string>

#include "platform/data/field.h"

namespace kuv {

std::string ShownFieldText(TField& field, const std::string& format);

// The text an editor opens with: a number in its shortest form in the
// display separators, which the field's SetText reads back as it was;
// any other value as its AsString.
std::string EditedFieldText(TField& field);

}  // namespace kuv
