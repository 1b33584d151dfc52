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
  for (const Case& c : cases) EXPECT_NEAR(double(ConvertValue(c.From, c.To, c.X)), double(c.Expected), 1e-15);
  EXPECT_EQ(TGmValue(gmMillimeters, 25.4L).AsInches(), 1);
  EXPECT_EQ(TGmValue(gmInches, 1.5L).AsPixels(300), 450);
  EXPECT_EQ(TGmValue(gmPixels, 1.5L).AsTwips(), 22);  // 22.5 rounds to even
}

TEST(GmValue, ReportsChangesOnlyWhenTheValueDiffersButAssignAlwaysDoes) {
  int changes = 0;
  TGmValue value([&](TGmValue&) { ++changes; });
  value.SetAsInches(2);
  value.SetAsInches(2);
  EXPECT_EQ(changes, 1);
  TGmValue same(gmInches, 2);
  value.Assign(same);
  EXPECT_EQ(changes, 2);
  value.SetAsPixels(96, 48);
  EXPECT_EQ(value.AsInches(), 0.5L);
}

TEST(GmValue, SizeAssignsHeightBeforeWidthAndRectanglesGoSideBySide) {
  TGmValueSize size, source;
  std::vector<std::string> order;
  size.Width().OnChange = [&](TGmValue&) { order.push_back("width"); };
  size.Height().OnChange = [&](TGmValue&) { order.push_back("height"); };
  source.Width().SetAsInches(3);
  source.Height().SetAsInches(4);
  size.Assign(source);
  EXPECT_EQ(order, (std::vector<std::string>{"height", "width"}));

  TGmValueRect rect;
  rect.SetExtRect({1, 2, 3, 4});
  EXPECT_EQ(rect.AsExtRect(), (TGmExtRect{1, 2, 3, 4}));
  for (int side = 1; side <= 4; ++side) EXPECT_EQ(rect.ValueByIndex(side)->AsInches(), side);
  EXPECT_EQ(rect.ValueByIndex(0), nullptr);
  EXPECT_EQ(rect.ValueByIndex(5), nullptr);
}

TEST(GmValueList, WritesPointsAsRawExtendedBytesAndExtendedAsDouble) {
  TGmValueList list;
  list.SetIntPoint("XY", {1, 2});
  list.SetExtended("TP", 1.0L / 3);
  TMemoryStream out;
  list.SaveToStream(out);
  double third = double(1.0L / 3);
  std::string thirdBytes(reinterpret_cast<const char*>(&third), 8);
  EXPECT_EQ(out.ToString(), I32(2) + I32(2) + "XY" + test::U16(256) + I32(20) + kExtOne + kExtTwo + I32(2) + "TP" +
                                test::U16(5) + thirdBytes);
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
  EXPECT_THROW(list.GetExtPoint("S", {}), Exception);
}

}  // namespace
}  // namespace kuv
