#pragma once
// How Firebird's column types appear as the rowset field types of the host
// (1 text, 3 integer, 5 boolean, 6 floating number, 9 date, 11 date and time,
// 15 blob of raw bytes, 16 long text) and their sizes.
//
// | Firebird type                         | field type | size             |
// |---------------------------------------|------------|------------------|
// | CHAR, VARCHAR                         | 1          | length in chars  |
// | SMALLINT, INTEGER (scale 0)           | 3          | 0                |
// | BIGINT                                | 6          | 0                |
// | COUNT(...) (a BIGINT in dialect 3)    | 3          | 0                |
// | NUMERIC, DECIMAL (scale below 0)      | 6          | 0                |
// | FLOAT, DOUBLE PRECISION               | 6          | 0                |
// | BOOLEAN                               | 5          | 0                |
// | DATE                                  | 9          | 0                |
// | TIME, TIMESTAMP                       | 11         | 0                |
// | BLOB SUB_TYPE TEXT                    | 16         | 0                |
// | other BLOB sub-types                  | 15         | 0                |
//
// The host's rowsets keep integers in 32 bits; a 64-bit column is a floating
// number, exact to 2^53, so that its values are never refused or cut. Counts
// are integers as the older dialect gave them (firebird_statement.cpp).
// Databases of the host use WIN1252, one byte per character, so a text's
// length in bytes is its length in characters.
#include <cstdint>

namespace kuv {

struct TDbFieldType {
  int32_t Type = 0;  // the host's field type code
  int32_t Size = 0;
  int32_t Decimals = 0;  // digits after the point of an exact number; 0: none known
};

// From the SQL type of message metadata (the SQL_... codes of ibase.h, the
// null flag bit already cleared), its sub-type, scale and length in bytes.
TDbFieldType DbFieldTypeOfSql(unsigned sqlType, int subType, int scale, unsigned length);

// The SQL_... code of a type as the system table RDB$FIELDS stores it in
// RDB$FIELD_TYPE; 0 for a code it does not know.
unsigned SqlTypeOfStoredType(int storedType);

}  // namespace kuv
