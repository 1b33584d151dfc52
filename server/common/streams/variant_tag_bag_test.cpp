#include "server/common/streams/variant_tag_bag.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/common/streams/stream_test_util.h"

namespace kuv {
namespace {

std::string SavedVariantBag(const TkuvVariantTagBag& bag) {
  TMemoryStream out;
  bag.SaveToStream(out);
  return out.ToString();
}

TEST(TkuvVariantTagBagTest, SavesItsFixture) {
  TkuvVariantTagBag bag;
  EXPECT_EQ(SavedVariantBag(bag), HexBytes("00 00 00 00"));
  bag.SetValue("X", Variant(int32_t{5}));
  EXPECT_EQ(SavedVariantBag(bag), HexBytes("01 00 00 00  01 00 00 00 58  03 00  05 00 00 00"));
}

struct EntryCase {
  const char* name;
  Variant value;
  const char* valueBytes;  // type and value
  Variant readBack;
};

std::vector<EntryCase> EntryCases() {
  return {
      {"empty", Variant(), "00 00", Variant()},
      {"null", Variant::Null(), "01 00", Variant::Null()},
      {"smallint", Variant(int16_t{-2}), "02 00 FE FF FF FF", Variant(int32_t{-2})},
      {"integer", Variant(int32_t{7}), "03 00 07 00 00 00", Variant(int32_t{7})},
      {"byte", Variant(uint8_t{200}), "11 00 C8 00 00 00", Variant(int32_t{200})},
      {"single", Variant(1.5f), "04 00 00 00 00 00 00 00 F8 3F", Variant(1.5)},
      {"double", Variant(2.0), "05 00 00 00 00 00 00 00 00 40", Variant(2.0)},
      {"currency", Variant::FromCurrency(int64_t{12500}), "06 00 00 00 00 00 00 00 F4 3F", Variant(1.25)},
      {"date", Variant::FromDate(0.5), "07 00 00 00 00 00 00 00 E0 3F", Variant(0.5)},
      {"olestr", Variant::FromOleStr("ab"), "08 00 02 00 00 00 61 62", Variant("ab")},
      {"string", Variant("xyz"), "00 01 03 00 00 00 78 79 7A", Variant("xyz")},
      {"true", Variant(true), "0B 00 FF FF", Variant(true)},
      {"false", Variant(false), "0B 00 00 00", Variant(false)},
      // Types the layout lacks are narrowed to one it carries.
      {"word", Variant(uint16_t{40000}), "03 00 40 9C 00 00", Variant(int32_t{40000})},
      {"int64", Variant(int64_t{1} << 40), "05 00 00 00 00 00 00 00 70 42", Variant(1099511627776.0)},
      {"longword", Variant(uint32_t{4000000000u}), "05 00 00 00 00 00 65 CD ED 41", Variant(4000000000.0)},
  };
}

TEST(TkuvVariantTagBagTest, EveryTypeMatchesItsFixtureAndReadsBack) {
  for (const EntryCase& c : EntryCases()) {
    TkuvVariantTagBag bag;
    bag.SetValue("N", c.value);
    std::string bytes = HexBytes(std::string("01 00 00 00  01 00 00 00 4E ") + c.valueBytes);
    EXPECT_EQ(SavedVariantBag(bag), bytes) << c.name;

    TMemoryStream in(bytes);
    TkuvVariantTagBag loaded;
    ASSERT_TRUE(loaded.LoadFromStream(in)) << c.name;
    Variant read = loaded.GetValue("n");
    EXPECT_EQ(read.VarType(), c.readBack.VarType()) << c.name;
    if (!read.IsNull() && !read.IsEmpty()) {
      EXPECT_TRUE(read == c.readBack) << c.name;
    }
    EXPECT_EQ(in.Position(), in.GetSize()) << c.name;
  }
}

TEST(TkuvVariantTagBagTest, ValuesTheLayoutCannotCarryAreRefused) {
  for (const Variant& value : {Variant((int64_t{1} << 53) + 1), Variant::FromError(3), Variant::ArrayOf({1}),
                               Variant(IntfPtr<IInterface>())}) {
    TkuvVariantTagBag bag;
    bag.SetValue("v", value);
    EXPECT_NE(ErrorOf([&] { SavedVariantBag(bag); }).find("in TkuvVariantTagBag.SaveToStream"), std::string::npos)
        << value.VarType();
  }
}

TEST(TkuvVariantTagBagTest, OtherTypesReadAsEmptyWithoutValueBytes) {
  TMemoryStream in(HexBytes("02 00 00 00  01 00 00 00 41 09 00  01 00 00 00 42 03 00 2A 00 00 00"));
  TkuvVariantTagBag bag;
  ASSERT_TRUE(bag.LoadFromStream(in));
  EXPECT_TRUE(bag.GetValue("A").IsEmpty());
  EXPECT_EQ(bag.GetValue("B").ToInt(), 42);
}

TEST(TkuvVariantTagBagTest, ShortAndDamagedStreams) {
  TkuvVariantTagBag bag;
  bag.SetValue("kept?", Variant(1));
  TMemoryStream three(HexBytes("01 00 00"));
  EXPECT_FALSE(bag.LoadFromStream(three));
  EXPECT_EQ(bag.Count(), 0);

  const std::vector<const char*> truncated = {
      "01 00 00 00  01 00 00",
      "01 00 00 00  05 00 00 00 41",
      "01 00 00 00  01 00 00 00 41 03",
      "01 00 00 00  01 00 00 00 41 03 00 01 00",
      "01 00 00 00  01 00 00 00 41 08 00 FF FF FF 7F 61",  // forged text length
      "FF FF FF 7F  01 00 00 00 41 00 00",                  // forged count: no table of 2^31 entries
  };
  for (const char* bytes : truncated) {
    TMemoryStream in(HexBytes(bytes));
    EXPECT_EQ(ErrorOf([&] { bag.LoadFromStream(in); }), "Stream read error") << bytes;
  }
  TMemoryStream repeated(HexBytes("02 00 00 00  01 00 00 00 61 00 00  01 00 00 00 41 00 00"));
  EXPECT_EQ(ErrorOf([&] { bag.LoadFromStream(repeated); }), "Duplicated item: A");
}

TEST(TkuvVariantTagBagTest, InsertionOrderLookupsAndDefaults) {
  TkuvVariantTagBag bag;
  EXPECT_EQ(bag.Count(), 0);
  EXPECT_EQ(bag.NameAt(0), "");
  EXPECT_EQ(bag.GetValueDef("x", Variant("def")).ToString(), "def");
  EXPECT_TRUE(bag.GetValue("x").IsEmpty());

  for (int i = 0; i < 500; ++i) bag.SetValue("name" + std::to_string(i), Variant(i));  // the index grows on the way
  bag.SetValue("NAME7", Variant("seven"));
  EXPECT_EQ(bag.Count(), 500);
  for (int i = 0; i < 500; i += 37) EXPECT_EQ(bag.NameAt(i), "name" + std::to_string(i));
  EXPECT_EQ(bag.GetValue("Name7").ToString(), "seven");
  EXPECT_EQ(bag.GetValue("NAME499").ToInt(), 499);
  EXPECT_EQ(bag.ValueAt(3).ToInt(), 3);
  EXPECT_EQ(ErrorOf([&] { bag.NameAt(500); }), "List index out of bounds (500)");

  TMemoryStream saved(SavedVariantBag(bag));
  TkuvVariantTagBag loaded;
  ASSERT_TRUE(loaded.LoadFromStream(saved));
  EXPECT_EQ(SavedVariantBag(loaded), SavedVariantBag(bag));
  bag.Clear();
  EXPECT_EQ(bag.Count(), 0);
  EXPECT_TRUE(bag.GetValue("name1").IsEmpty());
}

// The bytes of a bag of empty values under these names, as they stand.
std::string EmptyValuesUnder(const std::vector<std::string>& names) {
  TMemoryStream out;
  int32_t count = int32_t(names.size());
  out.WriteBuffer(&count, sizeof count);
  for (const std::string& name : names) {
    int32_t length = int32_t(name.size());
    out.WriteBuffer(&length, sizeof length);
    out.WriteBuffer(name.data(), length);
    out.WriteBuffer("\0\0", 2);
  }
  return out.ToString();
}

// Small bags search their names in order and build the index only as they
// grow: every name stays found, case-folded, on both sides of that switch,
// and a loaded name repeated before or past it is still refused.
TEST(TkuvVariantTagBagTest, LookupsAcrossTheIndexThreshold) {
  TkuvVariantTagBag bag;
  for (int n = 0; n < 24; ++n) {
    bag.SetValue("k" + std::to_string(n), Variant(n));
    bag.SetValue("K" + std::to_string(n / 2), Variant(n / 2));  // replaces in place
    ASSERT_EQ(bag.Count(), n + 1);
    for (int j = 0; j <= n; ++j) ASSERT_EQ(bag.GetValue("K" + std::to_string(j)).ToInt(), j) << n;
  }
  EXPECT_TRUE(bag.GetValue("k24").IsEmpty());

  for (int repeatAt : {3, 20}) {
    std::vector<std::string> names;
    for (int n = 0; n < 22; ++n) names.push_back(n == repeatAt ? "N1" : "n" + std::to_string(n));
    TMemoryStream in(EmptyValuesUnder(names));
    TkuvVariantTagBag loaded;
    EXPECT_EQ(ErrorOf([&] { loaded.LoadFromStream(in); }), "Duplicated item: N1") << repeatAt;
  }
}

}  // namespace
}  // namespace kuv
