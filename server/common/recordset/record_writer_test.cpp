#include "server/common/recordset/record_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/core/exception.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

// A descendant: records reach it one by one through its own hook.
class TCountingRecordset : public TkuvRecordset {
 public:
  int32_t Posted = 0;

 protected:
  void DoBeforePost() override { ++Posted; }
};

// Records written through the writer, in blocks or one by one for a
// descendant, are stored exactly as those posted one at a time: texts,
// long fields, numbers given as variants and nulls, over many blocks.
TEST(RecordWriter, WritesWhatPostingWrites) {
  std::initializer_list<test::TFieldColumn> fields = {{"T", 'A', 8}, {"L", 'A', 0}, {"I", 'N', 8}, {"D", 'N', 8, 2}};
  auto posted = test::MakeRecordset(fields);
  auto written = test::MakeRecordset(fields);
  TCountingRecordset descendant;
  descendant.SetFieldDefs(test::MakeSchema(fields));
  TRecordWriter writer(*written);
  TRecordWriter direct(descendant);
  std::mt19937 random(5);
  constexpr int kRecords = 3000;
  for (int i = 0; i < kRecords; ++i) {
    std::string text = random() % 5 == 0 ? std::string() : "t" + std::to_string(random() % 1000);
    std::string blob(random() % 300, static_cast<char>('a' + i % 26));
    Variant number = random() % 4 == 0 ? Variant() : Variant(static_cast<int32_t>(random() % 100000) - 50000);
    Variant real = random() % 4 == 0 ? Variant() : Variant(static_cast<double>(random() % 10000) / 8);
    posted->Append();
    posted->SetFieldRaw(0, text);
    posted->SetFieldRaw(1, blob);
    posted->SetFieldFromVariant(2, number);
    posted->SetFieldFromVariant(3, real);
    posted->PostNew();
    for (TRecordWriter* w : {&writer, &direct}) {
      w->Set(0, text);
      w->Set(1, blob);
      w->SetValue(2, number);
      w->SetValue(3, real);
      w->Post();
    }
  }
  writer.Flush();
  direct.Flush();
  EXPECT_EQ(written->RecordCount(), kRecords);
  EXPECT_EQ(descendant.Posted, kRecords);
  EXPECT_EQ(written->SaveToString(), posted->SaveToString());
  EXPECT_EQ(descendant.SaveToString(), posted->SaveToString());
  written->GoTo(kRecords - 1);
  posted->GoTo(kRecords - 1);
  EXPECT_EQ(written->GetValueByIndex(1).ToString(), posted->GetValueByIndex(1).ToString());
}

// Records laid out in the writer's room are stored as far as they end,
// whatever room was asked beyond them (once more than a block), among
// records posted field by field, over many blocks.
TEST(RecordWriter, StoredRoomKeepsTheBytesWrittenThere) {
  auto rows = test::MakeRecordset({{"I", 'N', 8}, {"J", 'N', 8}});
  TRecordWriter writer(*rows);
  constexpr int kRecords = 60000;
  for (int i = 0; i < kRecords; ++i) {
    if (i % 3 == 0) {
      writer.SetValue(0, i);
      writer.SetValue(1, -i);
      writer.Post();
      continue;
    }
    // I as an int32, J null.
    std::string record = test::Bytes({4, 2, 0, 0, 0, i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF, 0});
    size_t room = record.size() + (i == 1000 ? 1 << 20 : i % 50);
    char* at = writer.StoredRoom(room);
    std::memset(at, 0x5A, room);
    std::memcpy(at, record.data(), record.size());
    writer.EndStored(record.size());
  }
  writer.Flush();
  ASSERT_EQ(rows->RecordCount(), kRecords);
  for (int i = 0; i < kRecords; ++i) {
    rows->GoTo(i);
    ASSERT_EQ(rows->GetValueByIndex(0).ToInt(), i);
    Variant j = rows->GetValueByIndex(1);
    ASSERT_EQ(j.IsEmpty() || j.IsNull() ? "null" : j.ToString(), i % 3 == 0 ? std::to_string(-i) : "null") << i;
  }
  // A record cannot end past the writer's block.
  writer.StoredRoom(9);
  EXPECT_THROW(writer.EndStored(size_t{1} << 30), Exception);
}

TEST(RecordWriter, AppendEncodedChecksTheLengths) {
  auto rows = test::MakeRecordset({{"I", 'N', 8}});
  std::string record = test::Bytes({4, 0, 0, 0, 0, 7, 0, 0, 0});
  const int32_t wrong[] = {8};
  EXPECT_THROW(rows->AppendEncoded(record, wrong), EkuvRecordsetError);
  EXPECT_EQ(rows->RecordCount(), 0);
  const int32_t right[] = {9};
  rows->AppendEncoded(record, right);
  rows->First();
  EXPECT_EQ(rows->GetValueByIndex(0).ToInt(), 7);
}

}  // namespace
}  // namespace kuv
