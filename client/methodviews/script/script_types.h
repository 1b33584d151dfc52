#pragma once
// The declared types a script names, and how a value is converted when it is
// stored in a variable, parameter or result of that type.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/variant.h"

namespace kuv::script {

class TScriptHostClass;

enum class TScriptTypeKind : uint8_t { Variant, Integer, Int64, Real, Text, Char, Boolean, DateTime, Object, OpenArray };

struct TScriptType {
  TScriptTypeKind kind = TScriptTypeKind::Variant;
  const TScriptHostClass* cls = nullptr;  // Object: the declared class

  static TScriptType Of(TScriptTypeKind k) { return {k, nullptr}; }
  static TScriptType ObjectOf(const TScriptHostClass* c) { return {TScriptTypeKind::Object, c}; }
};

// The simple types by name (any case); false for other names.
bool FindSimpleType(std::string_view upperName, TScriptType& out);

// The value a variable of the type starts with: 0, '', False, nil, Unassigned.
Variant InitialValue(const TScriptType& type);

// The value as stored in the type; raises the platform's conversion errors.
Variant Coerce(const TScriptType& type, const Variant& value);

}  // namespace kuv::script
