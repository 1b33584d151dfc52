#pragma once
// Field types of the model (the data-set field-type codes: 1 string,
// 2 small integer, 3 integer, 4 word, 5 boolean, 6 float, 7 currency, 8 BCD,
// 9 date, 10 time, 11 date-time, 15 blob, 16 memo), their recordset format
// letters and the SQL column types the scripts declare.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv::MDModel {

struct TDbInfo {
  uint8_t FieldType = 0;
  int32_t Size = 0;
};

// By the first letter of format; raises "Incompatible format <format> in
// format_to_db_info" for a letter without a type.
TDbInfo format_to_db_info(std::string_view format, int32_t length, int32_t decimals);
// The format letter of a field type; other types answer current.
char DbTypeToFormat(uint8_t fieldType, char current);
// "varchar(size)" (8000 for size 0), "int", "double precision", "date",
// "blob", ...; empty for types without one. A number with decimals is an
// exact "numeric(18,decimals)", so that what a work table keeps keeps the
// scale of the column it came from.
std::string SqlColumnType(uint8_t fieldType, int32_t size, int32_t decimals = 0);
// Floating and exact number types (6, 7, 8): the ones that have decimals.
bool HasDecimals(uint8_t fieldType);

}  // namespace kuv::MDModel
