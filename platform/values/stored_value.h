#pragma once
// Values that hold a stream (blob and long-text fields, --stream files) read
// as the bytes they carry.
#include <string>

#include "platform/values/variant.h"

namespace kuv {

// A stream value's bytes from its beginning; any other value unchanged.
Variant StoredValue(const Variant& value);
// A value as text: a stream's bytes, empty for null, else the value's text.
std::string ValueText(const Variant& value);

}  // namespace kuv
