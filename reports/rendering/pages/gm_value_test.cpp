/*
 * Pins down the unit conversions and change notices of the measured values, and the exact bytes,
 * defaults and errors of the named-value list. The list tests mostly follow one path: setters
 * build a record, SaveToStream puts it into a memory stream, the bytes are compared with ones
 * spelled out by hand, and a fresh list loads them after the stream is rewound. Records built by
 * hand cover forms the setters do not write. One test loads the same bytes from a memory stream
 * and from another kind of stream and compares the outcomes, errors included.
 */
#include "reports/rendering/pages/gm_value.h"

#include <gtest/gtest.h>

#include "reports/rendering/pages/gm_value_list.h"
#include "reports/rendering/pages/record_bytes_for_tests.h"

namespace kuv {
namespace {

using test::I32;
using test::kExtOne;
using test::kExtTwo;

TEST(GmValue, ConvertsThroughInches) {
  struct Case {
    int32_t From, To;
    Extended X, Expected;
  } cases[] = {
      {gmInches, gmTwips, 1, 1440},      {gmMillimeters, gmInches, 25.4L, 1}, {gmUnits, gmMillimeters, 1, 0.01L},
      {gmPixels, gmInches, 96, 1},       {gmCentimeters, gmMillimeters, 1, 10}, {gmTwips, gmPixels, 1440, 96},
      {gmInches + 128, gmPixels, 1, 96},  // the from unit is taken modulo 128
      {gmMillimeters, gmMillimeters, 3, 3},
  };
  // The tolerance leaves room for a last-bit error only in small results: doubles near 1440 lie
  // about 2e-13 apart, so there the narrowed values must be equal.
  for (const Case& c : cases) EXPECT_NEAR(double(ConvertValue(c.From, c.To, c.X)), double(c.Expected), 1e-15);
  EXPECT_EQ(TGmValue(gmMillimeters, 25.4L).AsInches(), 1);
  EXPECT_EQ(TGmValue(gmInches, 1.5L).AsPixels(300), 450);
  // A pixel at 96 to the inch is 1440 / 96 = 15 twips, so 1.5 pixels make 22.5.
  EXPECT_EQ(TGmValue(gmPixels, 1.5L).AsTwips(), 22);  // 22.5 rounds to even
}

TEST(GmValue, ReportsChangesOnlyWhenTheValueDiffersButAssignAlwaysDoes) {
  int changes = 0;
  TGmValue value([&](TGmValue&) { ++changes; });
  value.SetAsInches(2);
  value.SetAsInches(2);
  EXPECT_EQ(changes, 1);
  TGmValue same(gmInches, 2);
  // The value already holds 2 inches, so this notice comes from Assign itself and not from a
  // difference.
  value.Assign(same);
  EXPECT_EQ(changes, 2);
  // The second argument is the resolution: 96 pixels at 48 to the inch are 2 inches, and the value
  // read back must be that of the stored unit conversion.
  value.SetAsPixels(96, 48);
  EXPECT_EQ(value.AsInches(), 0.5L);
}

TEST(GmValue, SizeAssignsHeightBeforeWidthAndRectanglesGoSideBySide) {
  TGmValueSize size, source;
  std::vector<std::string> order;
  size.Width().OnChange = [&](TGmValue&) { order.push_back("width"); };
  size.Height().OnChange = [&](TGmValue&) { order.push_back("height"); };
  // The source has no handlers, so only the assignment below adds to the recorded order.
  source.Width().SetAsInches(3);
  source.Height().SetAsInches(4);
  size.Assign(source);
  EXPECT_EQ(order, (std::vector<std::string>{"height", "width"}));

  TGmValueRect rect;
  rect.SetExtRect({1, 2, 3, 4});
  EXPECT_EQ(rect.AsExtRect(), (TGmExtRect{1, 2, 3, 4}));
  // Sides are numbered from 1 in the order Left, Top, Right, Bottom; the rectangle's values were
  // chosen to equal their numbers. Numbers outside 1 to 4 give a null pointer.
  for (int side = 1; side <= 4; ++side) EXPECT_EQ(rect.ValueByIndex(side)->AsInches(), side);
  EXPECT_EQ(rect.ValueByIndex(0), nullptr);
  EXPECT_EQ(rect.ValueByIndex(5), nullptr);
}

TEST(GmValueList, WritesPointsAsRawExtendedBytesAndExtendedAsDouble) {
  TGmValueList list;
  list.SetIntPoint("XY", {1, 2});
  // A third has no exact binary form, so narrowing it to a double drops digits that the extended
  // value still has; a value such as 0.5 would not show the loss.
  list.SetExtended("TP", 1.0L / 3);
  TMemoryStream out;
  list.SaveToStream(out);
  double third = double(1.0L / 3);
  std::string thirdBytes(reinterpret_cast<const char*>(&third), 8);
  EXPECT_EQ(out.ToString(), I32(2) + I32(2) + "XY" + test::U16(256) + I32(20) + kExtOne + kExtTwo + I32(2) + "TP" +
                                test::U16(5) + thirdBytes);
  // Saving leaves the stream at the end of the record, so it must be rewound before it is read.
  out.SetPosition(0);
  TGmValueList read;
  read.LoadFromStream(out);
  EXPECT_EQ(read.GetExtPoint("XY", {}), (TGmExtPoint{1, 2}));
  // The record keeps only double precision.
  EXPECT_NE(read.GetExtended("TP", 0), 1.0L / 3);
  EXPECT_EQ(read.GetExtended("TP", 0), Extended(third));
}

TEST(GmValueList, AnswersDefaultsForAbsentOrEmptyNamesAndRefusesShortPoints) {
  TGmValueList list;
  list.SetString("E", "");
  list.SetString("S", "short");
  EXPECT_EQ(list.GetExtPoint("XY", {5, 6}), (TGmExtPoint{5, 6}));
  EXPECT_EQ(list.GetExtRect("E", {1, 1, 1, 1}), (TGmExtRect{1, 1, 1, 1}));
  EXPECT_EQ(list.GetInteger("N", -1), -1);
  EXPECT_TRUE(list.GetBoolean("B", true));
  EXPECT_EQ(list.GetString("T", "Arial"), "Arial");
  // The text is present but has 5 bytes where a point needs 20, so the default does not apply and
  // the getter raises.
  EXPECT_THROW(list.GetExtPoint("S", {}), Exception);
  // A point read from a value of another form reads its text.
  list.SetInteger("I", 5);
  // The integer becomes the text "5", a single byte where a rectangle needs 40.
  EXPECT_THROW(list.GetExtRect("I", {}), Exception);
  EXPECT_EQ(list.GetString("I", ""), "5");
}

// A name set again keeps its place; a value of another size moves the
// entries after it, whose values must still read and write whole.
TEST(GmValueList, ANameSetAgainKeepsItsPlaceWhateverItsNewSize) {
  TGmValueList list;
  list.SetString("T", "ab");
  list.SetInteger("F", 7);
  list.SetBoolean("C", true);
  // The text grows from 2 to 11 bytes, so the entries of F and C move 9 bytes on. Setting F next
  // writes through its moved offset, and the empty text after that pulls both back by 11.
  list.SetString("t", "longer text");
  list.SetInteger("f", 8);
  list.SetString("T", "");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetInteger("F", 0), 8);
  EXPECT_TRUE(list.GetBoolean("C", false));
  TMemoryStream out;
  list.SaveToStream(out);
  // F was last set as "f" but is saved as "F": replacing a value leaves the name's bytes as first
  // written.
  EXPECT_EQ(out.ToString(), I32(3) + test::TextEntry("T", "") + test::IntEntry("F", 8) + test::BoolEntry("C", true));
}

// Past sixteen names the list finds them through an index: setting again,
// reading, saving and loading agree with the first names' way.
TEST(GmValueList, ManyNamesAreFoundSetAgainAndReadBack) {
  TGmValueList list;
  // Forty names pass kUnindexedEntries (32), so the index is built on the way and must also hold
  // the entries added before it.
  for (int32_t i = 0; i < 40; ++i) list.SetIntPoint("XY" + std::to_string(i), {i, 1});
  list.SetIntPoint("xy3", {2, 2});
  // Emptying this value shortens the record in the middle and shifts the nine entries behind it;
  // reading XY39 below checks that they are still found whole.
  list.SetString("Xy30", "");
  EXPECT_EQ(list.Count(), 40);
  TMemoryStream out;
  list.SaveToStream(out);
  out.SetPosition(0);
  TGmValueList read;
  ASSERT_TRUE(read.LoadFromStream(out));
  EXPECT_EQ(read.Count(), 40);
  EXPECT_EQ(read.GetExtPoint("XY3", {}), (TGmExtPoint{2, 2}));
  EXPECT_EQ(read.GetExtPoint("xy30", {9, 9}), (TGmExtPoint{9, 9}));
  EXPECT_EQ(read.GetExtPoint("XY39", {}), (TGmExtPoint{39, 1}));
  EXPECT_TRUE(read.GetValue("XY40").IsEmpty());
}

// A stored record may carry any of the tag bag's types; each reads back in
// the form the list writes (Integer, Double, String, Empty).
TEST(GmValueList, ReadsEveryStoredTypeInTheFormItWrites) {
  std::string eight(8, '\0');
  const double half = 0.5;
  __builtin_memcpy(eight.data(), &half, 8);
  // Type 2 is followed here by four bytes, type 6 by a double, type 8 by a length and text, and
  // type 12 by nothing. Loading turns them into types 3, 5, 256 and 0, so the saved record differs
  // from the one read.
  TMemoryStream in(I32(4) + test::Name("S") + test::U16(2) + I32(-3) + test::Name("C") + test::U16(6) + eight +
                   test::Name("O") + test::U16(8) + I32(2) + "ok" + test::Name("V") + test::U16(12));
  TGmValueList read;
  ASSERT_TRUE(read.LoadFromStream(in));
  EXPECT_EQ(read.GetInteger("S", 0), -3);
  EXPECT_EQ(read.GetExtended("C", 0), 0.5);
  EXPECT_EQ(read.GetString("O", ""), "ok");
  EXPECT_TRUE(read.GetValue("V").IsEmpty());
  TMemoryStream out;
  read.SaveToStream(out);
  EXPECT_EQ(out.ToString(), I32(4) + test::IntEntry("S", -3) + test::DoubleEntry("C", 0.5) + test::TextEntry("O", "ok") +
                                test::Name("V") + test::U16(0));
}

// The same bytes through a stream that does not lie in memory.
class TElsewhereStream : public TStream {
 public:
  explicit TElsewhereStream(const std::string& bytes) : bytes_(bytes) {}
  int64_t Read(void* buffer, int64_t count) override { return bytes_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return bytes_.Write(buffer, count); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return bytes_.Seek(offset, origin); }
  void SetSize(int64_t size) override { bytes_.SetSize(size); }

 private:
  // The bytes do sit in memory, but the wrapper is not itself a TMemoryStream, which is what
  // LoadInPlace takes, so its records go the general way.
  TMemoryStream bytes_;
};

// What reading a record and then the next one from a stream gives: the
// lists saved again, or the error.
std::string ReadTwice(TStream& in) {
  std::string out;
  try {
    // The second round starts wherever the first left the stream, so a load that consumed too much
    // or too little shows up in the result.
    for (int i = 0; i < 2; ++i) {
      TGmValueList read;
      out += read.LoadFromStream(in) ? "read " : "none ";
      TMemoryStream saved;
      read.SaveToStream(saved);
      out += std::to_string(read.Count()) + " " + saved.ToString() + " ";
      // Both names fold to SOMELONG in their first 8 characters and so share one key; only
      // comparing the whole names tells them apart.
      out += read.GetValue("SomeLongName").ToString() + "|" + read.GetValue("somelongnamf").ToString() + "|";
    }
  } catch (const Exception& e) {
    // What was gathered before the error stays in the result, so both ways must also fail at the
    // same record.
    out += std::string("raised ") + e.what();
  }
  return out;
}

// A record lying in memory in the list's own form is taken as it lies; any
// other goes the general way. Both ways must agree on every record.
TEST(GmValueList, RecordsInMemoryReadAsFromAnyStream) {
  std::string many = I32(20);
  for (int i = 0; i < 20; ++i) many += test::IntEntry("Name" + std::to_string(i), i);
  // Put behind a case's record, this shows whether the first load stopped exactly at that record's
  // end.
  const std::string next = I32(1) + test::IntEntry("N", 5);
  const struct {
    const char* Why;
    std::string Bytes;
  } cases[] = {
      {"every own form",
       I32(7) + test::BoolEntry("B", true) + test::BoolEntry("b0", false) + test::IntEntry("I", -9) +
           test::DoubleEntry("D", 0.25) + test::TextEntry("T", "text") + test::TextEntry("E", "") + test::Name("Z") +
           test::U16(1) + next},
      {"names past eight characters", I32(2) + test::TextEntry("SomeLongName", "a") + test::TextEntry("SOMELONGNAMF", "b")},
      {"indexed names", many + next},
      {"a boolean stored as 1", I32(1) + test::Name("B") + test::U16(11) + test::U16(1) + next},
      {"a small integer", I32(1) + test::Name("S") + test::U16(2) + I32(-3) + next},
      {"an unknown type", I32(1) + test::Name("V") + test::U16(12) + next},
      {"no entries", I32(0) + next},
      {"a negative count", I32(-2) + next},
      {"repeated short names", I32(2) + test::IntEntry("A", 1) + test::IntEntry("a", 2)},
      {"repeated long names", I32(2) + test::IntEntry("somelongname", 1) + test::IntEntry("SomeLongName", 2)},
      {"repeated indexed names", many.substr(0, many.size() - 12) + test::IntEntry("name3", 1)},
      {"a cut integer", I32(1) + test::Name("A") + test::U16(3) + "\x01"},
      {"a cut text", I32(1) + test::Name("A") + test::U16(256) + I32(9) + "abc"},
      {"a negative text length", I32(1) + test::Name("A") + test::U16(256) + I32(-1) + "abc"},
      {"a cut name", I32(1) + I32(50) + "A"},
      {"a negative name length", I32(1) + I32(-1) + "A"},
      {"a cut count", std::string("\x01\x00", 2)},
  };
  for (const auto& c : cases) {
    TMemoryStream inMemory(c.Bytes);
    TElsewhereStream elsewhere(c.Bytes);
    // This checks agreement only; which values or messages are right is settled by the other
    // tests.
    EXPECT_EQ(ReadTwice(inMemory), ReadTwice(elsewhere)) << c.Why;
  }
}

TEST(GmValueList, RefusesRepeatedNamesAndTruncatedRecords) {
  struct Case {
    const char* Why;
    std::string Bytes;
    // Null where any Exception will do, as the text of a read error belongs to the stream. The
    // repeated name is reported in its second spelling, "a".
    const char* Message;
  } cases[] = {
      {"repeated", I32(2) + test::IntEntry("A", 1) + test::IntEntry("a", 2), "Duplicated item: a"},
      {"cut value", I32(1) + test::Name("A") + test::U16(3) + "\x01", nullptr},
      {"cut name", I32(1) + I32(50) + "A", nullptr},
  };
  for (const Case& c : cases) {
    TMemoryStream in(c.Bytes);
    TGmValueList read;
    try {
      read.LoadFromStream(in);
      // Reached only if the load did not raise; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.Why;
    } catch (const Exception& e) {
      if (c.Message) {
        EXPECT_STREQ(e.what(), c.Message) << c.Why;
      }
    }
  }
  TMemoryStream empty;
  // With no bytes at all the count cannot be read, which is answered with false and not with an
  // exception.
  EXPECT_FALSE(TGmValueList().LoadFromStream(empty));
}

}  // namespace
}  // namespace kuv
