#pragma once
// The one-letter data types of field and parameter definitions, the
// data-set field type each maps to, and the bytes a value of each occupies
// in a record buffer.
#include <cstdint>
#include <string_view>

#include "platform/data/field_type.h"

namespace kuv {

// Type letters.
constexpr char kTypeAutoInc = '+';
constexpr char kTypeNumber = 'N';
constexpr char kTypeText = 'A';
constexpr char kTypeBoolean = 'B';
constexpr char kTypeDate = 'D';
constexpr char kTypeTime = 'T';
constexpr char kTypeDateTime = 'H';
constexpr char kTypeMoney = 'M';
constexpr char kTypeBlob = 'I';
constexpr char kTypeRecord = 'R';

// The data-set field type of (letter, Size, Decimals).
TFieldType FieldTypeOf(char dataType, uint16_t size, uint8_t decimals);
// Bytes a value of (letter, Size, Decimals) takes in a record buffer.
int StorageSizeOf(char dataType, uint16_t size, uint8_t decimals);

// The name of a field type number ("ftString" ... "ftFMTBcd", the platform's
// names, numbered 0 to 37); empty for a number without one.
std::string_view FieldTypeName(int fieldType);
// The number of the field type of that name (ASCII case-insensitive), or -1.
int FieldTypeByName(std::string_view name);

}  // namespace kuv
