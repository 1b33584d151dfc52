#include "server/common/defs/field_type.h"

#include <gtest/gtest.h>

using namespace kuv;

TEST(FieldType, LettersMapToFieldTypesAndStorageSizes) {
  struct Case {
    char letter;
    uint16_t size;
    uint8_t decimals;
    TFieldType type;
    int storage;
  };
  const Case cases[] = {
      {'+', 0, 0, TFieldType::ftInteger, 4},  {'+', 0, 2, TFieldType::ftFloat, 8},
      {'N', 9, 0, TFieldType::ftInteger, 4},  {'N', 15, 2, TFieldType::ftFloat, 8},
      {'A', 10, 0, TFieldType::ftString, 11}, {'A', 0, 0, TFieldType::ftMemo, 0},
      {'B', 0, 0, TFieldType::ftBoolean, 2},  {'D', 10, 0, TFieldType::ftDate, 8},
      {'T', 0, 0, TFieldType::ftTime, 8},     {'H', 10, 0, TFieldType::ftDateTime, 8},
      {'M', 0, 2, TFieldType::ftCurrency, 8}, {'I', 12, 0, TFieldType::ftBlob, 12},
      {'R', 7, 0, TFieldType::ftBlob, 7},     {'x', 5, 0, TFieldType::ftUnknown, 5},
      {'A', 65535, 0, TFieldType::ftString, 65536},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldTypeOf(c.letter, c.size, c.decimals), c.type) << c.letter << c.size;
    EXPECT_EQ(StorageSizeOf(c.letter, c.size, c.decimals), c.storage) << c.letter << c.size;
  }
  EXPECT_EQ(static_cast<int>(TFieldType::ftMemo), 16);
  EXPECT_EQ(static_cast<int>(TFieldType::ftDateTime), 11);
}

TEST(FieldType, NamesAnswerTheirCodeInAnyCaseAndUnknownNamesMinusOne) {
  EXPECT_EQ(FieldTypeByName("ftString"), 1);
  EXPECT_EQ(FieldTypeByName("FTDATETIME"), 11);
  EXPECT_EQ(FieldTypeByName("ftReference"), 28);
  EXPECT_EQ(FieldTypeByName("ftUnknown"), 0);
  for (const char* name : {"", "ft", "String", "ftStrin", "ftStringX"}) EXPECT_EQ(FieldTypeByName(name), -1) << name;
}
