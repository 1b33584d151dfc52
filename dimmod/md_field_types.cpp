/*
 * Maps between recordset format letters, the model's field types and SQL column types. The
 * mappings are not exact inverses: length and decimals help to choose a type, and several types
 * share one SQL name. Type 0 stands for no type and becomes an exception only when a format is
 * read.
 */
#include "dimmod/md_field_types.h"

#include <algorithm>

#include "platform/core/exception.h"

namespace kuv::MDModel {

namespace {

constexpr int32_t kDefaultVarcharSize = 8000;
constexpr int32_t kExactPrecision = 18;  // the widest exact number of the database

// Two letters depend on the numbers beside them: A without a length is a memo (16) instead of a
// string (1), and N with decimals is a float (6) instead of an integer (3).
uint8_t TypeOfLetter(char letter, int32_t length, int32_t decimals) {
  switch (letter) {
    case '+':
      return 3;
    case 'A':
      return length != 0 ? 1 : 16;
    case 'B':
      return 5;
    case 'D':
      return 9;
    case 'H':
      return 11;
    case 'I':
      return 15;
    case 'M':
      return 7;
    case 'N':
      return decimals != 0 ? 6 : 3;
    case 'T':
      return 10;
    default:
      return 0;
  }
}

}  // namespace

TDbInfo format_to_db_info(std::string_view format, int32_t length, int32_t decimals) {
  TDbInfo info;
  info.FieldType = format.empty() ? 0 : TypeOfLetter(format[0], length, decimals);
  if (info.FieldType == 0) throw Exception("Incompatible format " + std::string(format) + " in format_to_db_info");
  // Only strings carry a size: A with length 30 gives type 1 and size 30, while A with length 0
  // gives type 16 and size 0.
  info.Size = info.FieldType == 1 ? length : 0;
  return info;
}

char DbTypeToFormat(uint8_t fieldType, char current) {
  switch (fieldType) {
    case 1:
      return 'A';
    case 3:
      return 'N';
    case 5:
      return 'B';
    case 7:
      return 'M';
    case 9:
      return 'D';
    case 10:
      return 'T';
    case 11:
      return 'H';
    case 15:
      return 'I';
    default:
      // Float and memo are among the types that end here, so the caller's letter survives for
      // them.
      return current;
  }
}

bool HasDecimals(uint8_t fieldType) { return fieldType >= 6 && fieldType <= 8; }

std::string SqlColumnType(uint8_t fieldType, int32_t size, int32_t decimals) {
  // Must precede the switch, which would answer "double precision" for the same types. Type 6 with
  // 2 decimals gives numeric(18,2), and 25 decimals are cut to 18, since the scale may not exceed
  // the precision.
  if (HasDecimals(fieldType) && decimals > 0)
    return "numeric(" + std::to_string(kExactPrecision) + "," + std::to_string(std::min(decimals, kExactPrecision)) + ")";
  switch (fieldType) {
    case 1:
      return "varchar(" + std::to_string(size == 0 ? kDefaultVarcharSize : size) + ")";
    case 2:
    case 3:
    case 4:
      return "int";
    case 5:
      return "varchar(1)";
    case 6:
    case 7:
    case 8:
      return "double precision";
    case 9:
    case 10:
    case 11:
      return "date";
    case 15:
      return "blob";
    case 16:
      return "blob sub_type text";
    default:
      return {};
  }
}

}  // namespace kuv::MDModel
