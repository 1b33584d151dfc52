#include "server/common/recordset/wanted_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

// An integer, a double and an integer: every field fixed-size.
struct TNumberLayout {
  std::unique_ptr<TKUVSymbolDefs> Defs = test::MakeSchema({{"I", 'N', 8}, {"F", 'N', 8, 2}, {"J", 'N', 8}});
  std::vector<TFieldLayout> Fields;
  TNumberLayout() {
    for (int i = 0; i < Defs->Count(); ++i) Fields.push_back(FieldLayoutOf(Defs->GetItem(i)));
  }
};

// Written by hand from the record layout: null-bit count, null bits, values.
const std::string kNumbersNoneNull = test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0});
const std::string kNumbersEightBitBytes =
    test::Bytes({8, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0});

std::string PlacedText(const TStoredField& field) {
  return field.Data ? std::string(reinterpret_cast<const char*>(field.Data), static_cast<size_t>(field.Size)) : "null";
}

const uint8_t* RecordBytes(const std::string& record) { return reinterpret_cast<const uint8_t*>(record.data()); }

// The wanted fields are where the walk over every field finds them, and the
// entries of the others are left as they were.
TEST(WantedPlaces, PlacesTheWantedFieldsWhereTheWalkFindsThem) {
  TNumberLayout layout;
  struct TCase {
    const char* Name;
    std::string Record;
    std::vector<uint8_t> Wanted;
  } cases[] = {
      {"every field", kNumbersNoneNull, {}},
      {"the last two", kNumbersNoneNull, {0, 1, 1}},
      {"the last one", kNumbersNoneNull, {0, 0, 1}},
      {"eight null-bit bytes", kNumbersEightBitBytes, {1, 0, 1}},
  };
  for (const TCase& c : cases) {
    std::vector<TStoredField> walked(3);
    LocateFields(RecordBytes(c.Record), static_cast<int64_t>(c.Record.size()), layout.Fields, walked);
    const uint8_t untouched = 0;
    std::vector<TStoredField> placed(3, TStoredField{&untouched, -1});
    ASSERT_TRUE(TWantedPlaces(layout.Fields, c.Wanted)
                    .Place(RecordBytes(c.Record), static_cast<int64_t>(c.Record.size()), placed))
        << c.Name;
    for (size_t i = 0; i < 3; ++i) {
      if (c.Wanted.empty() || c.Wanted[i]) EXPECT_EQ(PlacedText(placed[i]), PlacedText(walked[i])) << c.Name << " field " << i;
      else EXPECT_EQ(placed[i].Data, &untouched) << c.Name << " field " << i;
    }
  }
}

// Records that must be walked: nothing is placed, so that the walk (which
// raises on a damaged record) decides.
TEST(WantedPlaces, LeavesNullsAndDamagedRecordsToTheWalk) {
  TNumberLayout layout;
  TWantedPlaces places(layout.Fields, std::vector<uint8_t>{0, 0, 1});
  struct TCase {
    const char* Name;
    std::string Record;
  } cases[] = {
      {"a field before the wanted one null", test::Bytes({4, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0})},
      {"the wanted field null", test::Bytes({4, 4, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"one byte short", kNumbersNoneNull.substr(0, kNumbersNoneNull.size() - 1)},
      {"only the null-bit count", test::Bytes({4})},
      {"empty", ""},
      {"no null-bit bytes", test::Bytes({0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0})},
      {"a null-bit count not a multiple of four", test::Bytes({3, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0})},
  };
  for (const TCase& c : cases) {
    std::vector<TStoredField> out(3);
    EXPECT_FALSE(places.Place(RecordBytes(c.Record), static_cast<int64_t>(c.Record.size()), out)) << c.Name;
    for (const TStoredField& field : out) EXPECT_EQ(field.Data, nullptr) << c.Name;
  }
}

// A text before the last field read, or more fields than one word of null
// bits covers, leave every record to the walk.
TEST(WantedPlaces, ServesOnlyFixedSizeFieldsWithinOneWordOfNullBits) {
  std::unique_ptr<TKUVSymbolDefs> withText = test::MakeSchema({{"I", 'N', 8}, {"S", 'A', 10}, {"J", 'N', 8}});
  std::vector<TFieldLayout> textFields;
  for (int i = 0; i < withText->Count(); ++i) textFields.push_back(FieldLayoutOf(withText->GetItem(i)));
  std::string textRecord = test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 'a', 9, 0, 0, 0});
  std::vector<TStoredField> out(3);
  EXPECT_FALSE(TWantedPlaces(textFields, {}).Place(RecordBytes(textRecord), static_cast<int64_t>(textRecord.size()), out));

  TNumberLayout layout;
  std::vector<TFieldLayout> many(33, layout.Fields[0]);
  std::string manyRecord(1 + 8 + 33 * 4, '\0');
  manyRecord[0] = 8;
  std::vector<TStoredField> manyOut(33);
  EXPECT_FALSE(TWantedPlaces(many, {}).Place(RecordBytes(manyRecord), static_cast<int64_t>(manyRecord.size()), manyOut));
  std::vector<TFieldLayout> thirtyTwo(32, layout.Fields[0]);
  EXPECT_TRUE(TWantedPlaces(thirtyTwo, {}).Place(RecordBytes(manyRecord), static_cast<int64_t>(manyRecord.size()), manyOut));
  EXPECT_EQ(manyOut[31].Data, RecordBytes(manyRecord) + 9 + 31 * 4);
}

}  // namespace
}  // namespace kuv
