/*
 * Maps declared type names to kinds, and gives each kind its starting value and its conversion on
 * storing. A declaration is looked up by name first; the kind found then decides what InitialValue
 * and Coerce answer, so the two switches must agree on the stored form of each kind.
 */
#include "client/methodviews/script/script_types.h"

#include <utility>

#include "platform/values/date_time.h"

namespace kuv::script {

// The comparison is exact and the table is in capitals, so the caller must pass the name in upper
// case. `out` is left untouched when nothing matches.
bool FindSimpleType(std::string_view upperName, TScriptType& out) {
  // Several names share a kind, and the narrower ranges are not kept: a BYTE is stored as Integer,
  // so 300 stays 300. CARDINAL goes to Int64 because its upper half does not fit a signed 32-bit
  // integer.
  static constexpr std::pair<std::string_view, TScriptTypeKind> kNames[] = {
      {"VARIANT", TScriptTypeKind::Variant},   {"OLEVARIANT", TScriptTypeKind::Variant},
      {"INTEGER", TScriptTypeKind::Integer},   {"LONGINT", TScriptTypeKind::Integer},
      {"CARDINAL", TScriptTypeKind::Int64},    {"WORD", TScriptTypeKind::Integer},
      {"BYTE", TScriptTypeKind::Integer},      {"SMALLINT", TScriptTypeKind::Integer},
      {"INT64", TScriptTypeKind::Int64},       {"DOUBLE", TScriptTypeKind::Real},
      {"REAL", TScriptTypeKind::Real},         {"EXTENDED", TScriptTypeKind::Real},
      {"SINGLE", TScriptTypeKind::Real},       {"CURRENCY", TScriptTypeKind::Real},
      {"STRING", TScriptTypeKind::Text},       {"ANSISTRING", TScriptTypeKind::Text},
      {"WIDESTRING", TScriptTypeKind::Text},   {"CHAR", TScriptTypeKind::Char},
      {"BOOLEAN", TScriptTypeKind::Boolean},   {"TDATETIME", TScriptTypeKind::DateTime},
      {"TDATE", TScriptTypeKind::DateTime},
  };
  for (const auto& [name, kind] : kNames) {
    if (name == upperName) {
      out = TScriptType::Of(kind);
      return true;
    }
  }
  return false;
}

Variant InitialValue(const TScriptType& type) {
  switch (type.kind) {
    case TScriptTypeKind::Integer: return Variant(int32_t{0});
    case TScriptTypeKind::Int64: return Variant(int64_t{0});
    case TScriptTypeKind::Real: return Variant(0.0);
    case TScriptTypeKind::Text:
    case TScriptTypeKind::Char: return Variant(std::string());
    case TScriptTypeKind::Boolean: return Variant(false);
    case TScriptTypeKind::DateTime: return Variant::FromDate(0);
    // Variants, objects and open arrays start as an empty Variant.
    default: return Variant();
  }
}

Variant Coerce(const TScriptType& type, const Variant& value) {
  switch (type.kind) {
    case TScriptTypeKind::Integer: return Variant(value.ToInt());
    case TScriptTypeKind::Int64: return Variant(value.ToInt64());
    case TScriptTypeKind::Real: return Variant(value.ToDouble());
    case TScriptTypeKind::Text: return Variant(value.ToStringStrict());
    // Keeps the first character only: 'abc' becomes 'a', and an empty text stays empty.
    case TScriptTypeKind::Char: return Variant(value.ToStringStrict().substr(0, 1));
    case TScriptTypeKind::Boolean: return Variant(value.ToBool());
    case TScriptTypeKind::DateTime: return Variant::FromDate(value.ToDate());
    // Variants, objects and open arrays pass unchanged; an object's declared class is not checked
    // here.
    default: return value;
  }
}

}  // namespace kuv::script
