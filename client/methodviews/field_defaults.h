#pragma once
// Default values of new rows and new parameter rows, from the default
// expressions of a transaction's definitions. The expressions form a small
// language of tokens (names may hold "." and "_"; "," "[" "]" "(" ")" are
// delimiters; quoted texts lose their quotes; words ignore case). With n the
// number of tokens and T the type letter, the first rule that applies gives
// the value:
//   1 today [+|- days]        n <= 3, T in D H T: server date, date-time or time
//   2 day|month|year [+|- n]  n <= 3, T = N: part of the local date (no wrap)
//   3 regvalue(key, section, name, default)   n = 10: the user's settings store
//   4 (list)                  T = A: the text as written, parentheses included
//   5 any text                T = A of size 0 (memo): the text
//   6 trans([item, ...], field, word)   n > 8 or T = R: a call's first row's
//                             field; not a call: T = R the encoded record,
//                             T = A the text
//   7 literal                 a date of 5 tokens (D), 3 tokens with "," (a
//                             decimal), one token, or any text for A
// Otherwise "Erro na expressão". Booleans not made by rules 1, 2 or 6 are
// true for a text that is a non-zero integer.
#include <string>

#include "platform/values/variant.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

class TkuvCustomMethodView;

// Evaluates the defaults of every definition of the parameter recordset
// (params) or of the result recordset and assigns them: parameters through
// SetParamValue, result fields to the view's field of the same name.
void ApplyDefaults(TkuvCustomMethodView& view, bool params, const std::string& server);
// ApplyDefaults on the parameters with the view's Server (a TkuvMethodView).
void ApplyParamDefaults(TkuvCustomMethodView& view);
void EvaluateDefault(TkuvCustomMethodView& view, const TKUVSymbolDef& def, const std::string& expression,
                     Variant& value, const std::string& server);
// The saved-recordset text (without definitions) of a base64 encoded saved
// recordset, its rows copied by field name into the record type's fields.
void DecodeRecordDefault(const std::string& recordType, const std::string& encoded, std::string& text);

}  // namespace kuv
