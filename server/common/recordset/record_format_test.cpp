#include "server/common/recordset/record_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/exception.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

// An integer, a double, a text, then an integer: the prefix of fixed-size
// fields is the first two.
struct TPrefixLayout {
  std::unique_ptr<TKUVSymbolDefs> Defs = test::MakeSchema({{"I", 'N', 8}, {"F", 'N', 8, 2}, {"S", 'A', 10}, {"J", 'N', 8}});
  std::vector<TFieldLayout> Fields;
  TPrefixLayout() {
    for (int i = 0; i < Defs->Count(); ++i) Fields.push_back(FieldLayoutOf(Defs->GetItem(i)));
  }
};

std::vector<TStoredField> Locate(const std::string& record, const TPrefixLayout& layout, bool withPrefix) {
  std::vector<TStoredField> out(layout.Fields.size());
  TFixedPrefix prefix(layout.Fields);
  LocateFields(reinterpret_cast<const uint8_t*>(record.data()), static_cast<int64_t>(record.size()), layout.Fields, out,
               withPrefix ? prefix : TFixedPrefix());
  return out;
}

std::string Field(const TStoredField& field) {
  return field.Data ? std::string(reinterpret_cast<const char*>(field.Data), static_cast<size_t>(field.Size)) : "null";
}

TEST(RecordFormat, TheFixedPrefixOfALayoutStopsAtItsFirstText) {
  TPrefixLayout layout;
  EXPECT_EQ(TFixedPrefix(layout.Fields).Offsets, (std::vector<int32_t>{0, 4, 12}));
  EXPECT_EQ(TFixedPrefix(std::span(layout.Fields).subspan(2)).Offsets, (std::vector<int32_t>{0}));
}

// Records written by hand from the layout's table (null-bit count, null
// bits, then the values that are not null), each located with and without
// the prefix: both find the same fields.
TEST(RecordFormat, FieldsAreFoundAlikeWithAndWithoutThePrefix) {
  TPrefixLayout layout;
  struct TCase {
    const char* Name;
    std::string Record;
    std::vector<std::string> Fields;
  } cases[] = {
      {"none null",
       test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 0, 0, 'a', 'b', 9, 0, 0, 0}),
       {test::Bytes({7, 0, 0, 0}), test::Bytes({1, 2, 3, 4, 5, 6, 7, 8}), "ab", test::Bytes({9, 0, 0, 0})}},
      {"a prefix field null",
       test::Bytes({4, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 9, 0, 0, 0}),
       {"null", test::Bytes({1, 2, 3, 4, 5, 6, 7, 8}), "", test::Bytes({9, 0, 0, 0})}},
      {"only fields after the prefix null",
       test::Bytes({4, 12, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),
       {test::Bytes({7, 0, 0, 0}), test::Bytes({1, 2, 3, 4, 5, 6, 7, 8}), "null", "null"}},
  };
  for (const TCase& c : cases) {
    for (bool withPrefix : {false, true}) {
      std::vector<TStoredField> located = Locate(c.Record, layout, withPrefix);
      std::vector<std::string> fields;
      for (const TStoredField& field : located) fields.push_back(Field(field));
      EXPECT_EQ(fields, c.Fields) << c.Name << (withPrefix ? " with the prefix" : "");
    }
  }
}

// A record too short for its prefix fields is damaged, found either way.
TEST(RecordFormat, ARecordShorterThanItsPrefixIsDamaged) {
  TPrefixLayout layout;
  std::string shortRecord = test::Bytes({4, 12, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3});
  for (bool withPrefix : {false, true}) EXPECT_THROW(Locate(shortRecord, layout, withPrefix), Exception);
}

// One leading field placed from the null bits alone lies where the walk
// finds it; a null before it, a field past the prefix and a record the walk
// refuses are left to the walk.
TEST(RecordFormat, ALeadingFieldIsPlacedFromTheNullBitsAlone) {
  TPrefixLayout layout;
  TFixedPrefix prefix(layout.Fields);
  const std::string noneNull =
      test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 0, 0, 'a', 'b', 9, 0, 0, 0});
  // Past the prefix, the text's length is negative: only the walk sees it.
  const std::string damagedText = test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF});
  const std::string kSecond = test::Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  struct TCase {
    const char* Name;
    std::string Record;
    size_t Field;
    std::string Expected;  // "walk", "null" or the field's bytes
  } cases[] = {
      {"first of none null", noneNull, 0, test::Bytes({7, 0, 0, 0})},
      {"second of none null", noneNull, 1, kSecond},
      {"the text", noneNull, 2, "walk"},
      {"after the text", noneNull, 3, "walk"},
      {"itself null", test::Bytes({4, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 9, 0, 0, 0}), 0, "null"},
      {"a null before it", test::Bytes({4, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 9, 0, 0, 0}), 1, "walk"},
      {"a null after it", test::Bytes({4, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}), 0, test::Bytes({7, 0, 0, 0})},
      {"damaged after it", damagedText, 1, kSecond},
      {"one byte short of it", test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}), 1, "walk"},
      {"bit count not a multiple of 4", test::Bytes({3, 0, 0, 0, 7, 0, 0, 0}), 0, "walk"},
      {"bit count of no field", test::Bytes({0, 7, 0, 0, 0}), 0, "walk"},
      {"bits past the record", test::Bytes({8, 0, 0, 0, 0}), 0, "walk"},
      {"empty", "", 0, "walk"},
  };
  for (const TCase& c : cases) {
    TStoredField placed{reinterpret_cast<const uint8_t*>("untouched"), 9};
    TPrefixPlace place = PlaceInPrefix(reinterpret_cast<const uint8_t*>(c.Record.data()),
                                       static_cast<int64_t>(c.Record.size()), layout.Fields.size(), prefix, c.Field, placed);
    const std::string& expected = c.Expected;
    if (expected == "walk" || expected == "null") {
      EXPECT_EQ(place, expected == "walk" ? TPrefixPlace::Walk : TPrefixPlace::Null) << c.Name;
      EXPECT_EQ(Field(placed), "untouched") << c.Name;
      continue;
    }
    ASSERT_EQ(place, TPrefixPlace::Placed) << c.Name;
    EXPECT_EQ(Field(placed), expected) << c.Name;
    if (c.Record != damagedText) {
      EXPECT_EQ(Field(Locate(c.Record, layout, false)[c.Field]), expected) << c.Name;
    }
  }
  EXPECT_THROW(Locate(damagedText, layout, true), Exception);
}

// The recordset reads its records through the prefix: values written with
// nulls in and after it (and an empty text, which is not null) read back as
// written.
TEST(RecordFormat, RecordsWithNullsInThePrefixReadBack) {
  auto recordset = test::MakeRecordset({{"I", 'N', 8}, {"F", 'N', 8, 2}, {"S", 'A', 10}, {"J", 'N', 8}});
  recordset->AppendValues(std::vector<Variant>{1, 1.5, "x", 2});
  recordset->AppendValues(std::vector<Variant>{Variant(), 2.5, "", 3});
  recordset->AppendValues(std::vector<Variant>{4, Variant(), Variant(), Variant()});
  // Numbers shown in tenths, so that no decimal separator is involved.
  std::vector<std::string> read;
  for (recordset->First(); !recordset->Eof(); recordset->Next()) {
    std::string row;
    for (int32_t i = 0; i < 4; ++i) {
      const Variant value = recordset->GetValueByIndex(i);
      if (recordset->IsNull(i)) row += "-";
      else row += i == 2 ? value.ToString() : std::to_string(static_cast<int>(value.ToDouble() * 10));
      row += ";";
    }
    read.push_back(row);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"10;15;x;20;", "-;25;;30;", "40;-;-;-;"}));
}

}  // namespace
}  // namespace kuv
