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

TEST(FieldType, NamesAndNumbers) {
  struct Case {
    std::string_view name;
    int number;
  } cases[] = {{"ftString", 1}, {"FTINTEGER", 3}, {"ftdataset", 29}, {"ftUnknown", 0}, {"ftFMTBcd", 37},
               {"FTDATETIME", 11}, {"String", -1}, {"ftNada", -1}, {"ftStrin", -1},
               {"ftStringX", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(FieldTypeByName(c.name), c.number) << c.name;
  EXPECT_EQ(FieldTypeName(29), "ftDataSet");
  EXPECT_EQ(FieldTypeName(38), "");
  EXPECT_EQ(FieldTypeName(-1), "");
}
