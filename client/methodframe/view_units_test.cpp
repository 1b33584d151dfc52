/*
 * Checks the counted start and stop of the view units, the stamp and measures they set up, and the
 * list that tracks live method views. The start counts belong to the process and outlive a test,
 * so the tests that start the units balance their starts with stops. The fixture points the
 * configuration stamp at a block of its own.
 */
#include "client/methodframe/view_units.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "client/frameeditors/frame_unit.h"
#include "client/methodviews/configuration_query.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/method_view_list.h"
#include "server/common/expr/function_modules.h"

namespace kuv {
namespace {

const std::vector<std::string> kUnitOrder{"method views",         "lookup resolver", "method filter",
                                          "method frame scripts", "method frame",    "configuration query"};

class ViewUnitsTest : public ::testing::Test {
 protected:
  // The process id in the block name keeps test processes running side by side from changing each
  // other's stamp.
  void SetUp() override { UseConfigurationStampBlock("KUV_VIEW_UNITS_TEST_" + std::to_string(getpid())); }
  void TearDown() override { UseConfigurationStampBlock(kConfigurationStampName); }
};

// The counts go 0, 1, 2 on the starts; the first stop brings them to 1 and lets nothing go, the
// second reaches 0 and reports the units backwards.
TEST_F(ViewUnitsTest, StartingTwiceSetsUpOnceAndStopsInReverseAfterTheLastStop) {
  EXPECT_EQ(StartTransactionViewUnits(), kUnitOrder);
  const uint32_t message = WM_KUV_FILTERKEYS();
  EXPECT_TRUE(StartTransactionViewUnits().empty());
  EXPECT_EQ(WM_KUV_FILTERKEYS(), message);
  std::vector<std::string> names = ExprFunctionModules().FunctionNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "pos"), 1);

  EXPECT_TRUE(StopTransactionViewUnits().empty());
  std::vector<std::string> reverse(kUnitOrder.rbegin(), kUnitOrder.rend());
  EXPECT_EQ(StopTransactionViewUnits(), reverse);
  EXPECT_TRUE(StopTransactionViewUnits().empty());  // more stops than starts change nothing

  // A later start sets the units up again without a second "pos".
  EXPECT_EQ(StartTransactionViewUnits(), kUnitOrder);
  names = ExprFunctionModules().FunctionNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "pos"), 1);
  StopTransactionViewUnits();
}

TEST_F(ViewUnitsTest, ARestartKeepsTheStampTheFirstStartWrote) {
  StartTransactionViewUnits();
  const uint32_t stamp = ConfigurationStamp();
  EXPECT_NE(stamp, 0u);
  SetConfigurationStamp(stamp + 1);  // as another process telling of a change
  StopTransactionViewUnits();
  StartTransactionViewUnits();
  // A start writes the stamp only while it holds 0, so a stamp of 7 raised to 8 is still 8 after
  // the restart.
  EXPECT_EQ(ConfigurationStamp(), stamp + 1);
  StopTransactionViewUnits();
}

TEST_F(ViewUnitsTest, CheckBoxMeasuresComeFromTheStatesBitmap) {
  StartTransactionViewUnits();
  const TCheckBoxMetrics& metrics = FrameCheckBoxMetrics();
  EXPECT_EQ(metrics.GlyphWidth, 13);
  EXPECT_EQ(metrics.GlyphHeight, 13);
  EXPECT_EQ(metrics.CaptionHeight, FrameTextHeight());
  EXPECT_GT(metrics.CaptionHeight, 0);
  StopTransactionViewUnits();
}

TEST(MethodViewListTest, ViewsEnterWhenMadeAndLeaveWhenFreed) {
  // The list is shared by the process, so the test compares with the count found here instead of
  // expecting zero.
  const size_t before = MethodViewList().Count();
  auto view = std::make_unique<TkuvMethodView>();
  EXPECT_TRUE(MethodViewList().Contains(view.get()));
  EXPECT_EQ(MethodViewList().Count(), before + 1);
  // Kept for the address alone; it is compared after the view is freed and not followed.
  const TkuvCustomMethodView* freed = view.get();
  view.reset();
  EXPECT_FALSE(MethodViewList().Contains(freed));
  EXPECT_EQ(MethodViewList().Count(), before);
}

}  // namespace
}  // namespace kuv
