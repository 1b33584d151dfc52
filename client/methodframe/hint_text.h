#pragma once
// The hint a method frame shows for a field: the hint as defined, or, for a
// hint "=expression", the expression with every token SELF replaced by the
// field's current text, evaluated as a default expression of the field.
#include <string>

#include "client/methodframe/field_info.h"

namespace kuv {

class TKUVSymbolDef;
class TkuvCustomMethodView;

// Tokens are names made of letters, digits, "." and "_".
std::string ReplaceSelfTokens(const std::string& expression, const std::string& fieldText);
std::string HintText(const TFieldInfo& info, const std::string& fieldText, TkuvCustomMethodView& view,
                     const TKUVSymbolDef& def);

}  // namespace kuv
