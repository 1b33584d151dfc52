#include "server/common/recordops/byte_order_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

int32_t SignOf(int32_t value) { return (value > 0) - (value < 0); }

// Rows of an int32 I, a double F, a 4-character text T, a boolean B and a
// date D, with nulls, repeats, negatives, both zeros, letters of either case
// and texts past their size.
std::unique_ptr<TkuvRecordset> MixedKeyRows() {
  std::unique_ptr<TkuvRecordset> rows =
      test::MakeRecordset({{"I", 'N', 8}, {"F", 'N', 15, 2}, {"T", 'A', 5}, {"B", 'B'}, {"D", 'D'}});
  std::mt19937 random(11);
  const int32_t ints[] = {0, -1, 1, 255, 256, -256, 65536, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()};
  const double floats[] = {0.0, -0.0, -1.5, 2.25, 1e300, -1e300, 7.0, -7.0, 1e-310};
  const char* texts[] = {"", "a", "A", "ab", "aB", "abcd", "abcdz", "b", "\x7f", "\xe9", "a b"};
  for (int i = 0; i < 120; ++i) {
    auto maybe = [&](Variant value) { return random() % 8 == 0 ? Variant() : value; };
    rows->AppendValues(std::vector<Variant>{maybe(ints[random() % 9]), maybe(floats[random() % 9]),
                                            maybe(std::string(texts[random() % 11])), maybe(random() % 2 == 0),
                                            maybe(Variant::FromDate(static_cast<int32_t>(random() % 5) - 2))});
  }
  return rows;
}

// Sort keys of every row over the descriptors.
std::vector<std::vector<uint8_t>> SortKeysOf(TkuvRecordset& rows, const std::vector<TSortFieldDesc>& descs) {
  std::vector<int32_t> fields;
  for (const TSortFieldDesc& desc : descs) fields.push_back(desc.Field);
  TRecordReader reader(rows, fields);
  std::vector<std::vector<uint8_t>> keys;
  for (int32_t i = 0; i < rows.RecordCount(); ++i) {
    reader.Read(i);
    keys.emplace_back(static_cast<size_t>(SortKeySize(descs)));
    FillSortKey(reader, descs, keys.back().data());
  }
  return keys;
}

TEST(ByteOrderKey, BytesCompareAsTheDefaultComparer) {
  std::unique_ptr<TkuvRecordset> rows = MixedKeyRows();
  const std::vector<std::vector<std::string>> layouts = {
      {"I"}, {"I desc"}, {"F"}, {"F desc"}, {"T"}, {"T desc"}, {"B"}, {"B desc"}, {"D"}, {"D desc"},
      {"I", "F desc"}, {"T desc", "B", "I"}, {"B", "D desc", "T", "F"}};
  for (const auto& names : layouts) {
    std::string trace;
    for (const std::string& name : names) trace += name + ";";
    SCOPED_TRACE(trace);
    std::vector<TSortFieldDesc> descs = SortFieldDescs(*rows, names);
    std::optional<TByteOrderKey> layout = TByteOrderKey::For(descs);
    ASSERT_TRUE(layout);
    std::vector<std::vector<uint8_t>> keys = SortKeysOf(*rows, descs);
    std::vector<std::vector<uint8_t>> encoded(keys.size(), std::vector<uint8_t>(static_cast<size_t>(layout->Size())));
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(layout->Encode(keys[i].data(), encoded[i].data()));
    for (size_t a = 0; a < keys.size(); ++a) {
      for (size_t b = 0; b < keys.size(); ++b) {
        int32_t bytes = std::memcmp(encoded[a].data(), encoded[b].data(), encoded[a].size());
        ASSERT_EQ(SignOf(bytes), SignOf(CompareSortKeys(descs, keys[a].data(), keys[b].data(), false)))
            << "rows " << a << " and " << b;
      }
    }
  }
}

TEST(ByteOrderKey, NaNHasNoByteOrder) {
  auto rows = test::Table({{"F", 'N', 15, 2}}, {{1.0}, {std::numeric_limits<double>::quiet_NaN()}});
  std::vector<TSortFieldDesc> descs = SortFieldDescs(*rows, {"F"});
  std::optional<TByteOrderKey> layout = TByteOrderKey::For(descs);
  ASSERT_TRUE(layout);
  std::vector<std::vector<uint8_t>> keys = SortKeysOf(*rows, descs);
  std::vector<uint8_t> out(static_cast<size_t>(layout->Size()));
  EXPECT_TRUE(layout->Encode(keys[0].data(), out.data()));
  EXPECT_FALSE(layout->Encode(keys[1].data(), out.data()));
}

}  // namespace
}  // namespace kuv
