#pragma once
// A field's value between its variant form and its stored bytes (the
// encodings listed in record_format.cpp). Writing has two forms: the buffer
// form (the bytes the record buffer holds) and the prefix form (the bytes as
// they stand in a record, with the int32 length of texts and long fields).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/values/variant.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/streams/time_stamp.h"

namespace kuv {

// Appends the value's bytes for the field. Raises the conversion errors:
// "Unsuported interface at kuvStream.VarToData.", "Error writing stream at
// kuvStream.VarToData. Could not convert Variant to String or Interface", a
// bad number text's error. Empty and null values are the caller's to handle.
void WriteFieldValue(const TKUVSymbolDef& def, const TFieldLayout& field, const Variant& value, bool prefix,
                     std::string& out);

// A stored text's characters: those before its first NUL.
inline std::string_view StoredText(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// StoredBytesToVariant for every kind and any number of bytes.
Variant AnyStoredBytesToVariant(const TFieldLayout& field, std::string_view bytes);

// The value of stored bytes (buffer form). A sized text ends at its first
// NUL; a long field gives its bytes as text; other letters give an
// unassigned variant. Missing bytes of a fixed-size value count as zeros.
// A scan makes one value per field and record: whole integers, doubles,
// valid days and texts are made here, inline wherever it is called (the
// compiler would leave it a call in a larger reader); the rest by the
// general form.
[[gnu::always_inline]] inline Variant StoredBytesToVariant(const TFieldLayout& field, std::string_view bytes) {
  switch (field.Kind) {
    case TValueKind::Integer:
      if (bytes.size() >= sizeof(int32_t)) {
        int32_t value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return Variant(value);
      }
      break;
    case TValueKind::Float:
      if (bytes.size() >= sizeof(double)) {
        double value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return Variant(value);
      }
      break;
    case TValueKind::Date:
      // A day below 1 raises in the general form.
      if (bytes.size() >= sizeof(int32_t)) {
        int32_t day;
        std::memcpy(&day, bytes.data(), sizeof day);
        if (day >= 1) return Variant::FromDate(static_cast<TDateTime>(day - DateDelta));
      }
      break;
    case TValueKind::Text: return Variant(StoredText(bytes));
    default: break;
  }
  return AnyStoredBytesToVariant(field, bytes);
}

}  // namespace kuv
