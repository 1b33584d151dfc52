#include "server/common/recordops/record_reader.h"

#include <gtest/gtest.h>

#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// A reader takes the fields it is asked for, passing over texts, long fields
// and numbers between them, and falls back to the current record for a
// calculated field; past the last record every field is null.
TEST(RecordReader, ReadsTheAskedFieldsOfEveryRecord) {
  auto rows = test::Table({{"T", 'A', 10}, {"L", 'A', 0}, {"I", 'N', 8}, {"D", 'N', 8, 2}, {"C", 'N', 8}},
                          {{"abc", "long text", 7, 1.25, Variant()},
                           {Variant(), Variant(), Variant(), -3.5, Variant()},
                           {"z", std::string(3000, 'x'), -2, Variant(), Variant()}});
  const Variant expected[3][2] = {{7, 1.25}, {Variant(), -3.5}, {-2, Variant()}};
  for (std::vector<int32_t> fields : {std::vector<int32_t>{2, 3}, std::vector<int32_t>{-1, 3, 2}}) {
    TRecordReader reader(*rows, fields);
    EXPECT_TRUE(reader.Scans());
    for (int32_t i = 0; i < 3; ++i) {
      reader.Read(i);
      for (int32_t f = 0; f < 2; ++f) {
        const Variant& want = expected[i][f];
        EXPECT_EQ(reader.IsNull(2 + f), want.IsEmpty()) << i << " " << f;
        if (!want.IsEmpty()) {
          EXPECT_EQ(reader.Number(2 + f), want.ToDouble()) << i << " " << f;
        }
      }
    }
    reader.Read(3);
    EXPECT_TRUE(reader.IsNull(2));
    EXPECT_TRUE(reader.Stored(3).empty());
  }
  TRecordReader texts(*rows, {0, 1});
  EXPECT_FALSE(texts.Scans());
  texts.Read(2);
  EXPECT_EQ(texts.Value(1).ToString(), std::string(3000, 'x'));
  EXPECT_EQ(texts.Value(0).ToString(), "z");
}

}  // namespace
}  // namespace kuv
