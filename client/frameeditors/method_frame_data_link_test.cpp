// The frame operations the frame's data link runs as its data set comes and goes.
#include "client/frameeditors/method_frame_data_link.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// Records the order of the operations. None of them changes active, so a test sets it by hand to
// choose the branch the link takes.
struct TRecordingFrame : IMethodFrameOperations {
  bool active = false;
  std::vector<std::string> calls;
  bool FrameActive() const override { return active; }
  void Deactivate() override { calls.push_back("Deactivate"); }
  void BuildUserInterface() override { calls.push_back("BuildUserInterface"); }
  void ApplyCustomization() override { calls.push_back("ApplyCustomization"); }
  void TearDown() override { calls.push_back("TearDown"); }
};

struct MethodFrameDataLink : ::testing::Test {
  MethodFrameDataLink() {
    view.SetClientRecordset(test::Table({{"UF", 'A', 2}}, {{Variant("SP")}}).release());
    source.SetDataSet(&view);
    // The view is still closed here, and the tests expect no call from the binding itself.
    link.SetDataSource(&source);
  }
  TRecordingFrame frame;
  TkuvMethodView view;
  TDataSource source;
  // Declared last, so it is destroyed before the frame and source it points to.
  TMethodFrameDataLink link{&frame};
};

TEST_F(MethodFrameDataLink, OpeningBuildsOrCustomizesByTheFramesStateAndClosingTearsDown) {
  EXPECT_TRUE(link.Enabled());
  view.Open();
  view.Close();
  frame.active = true;
  view.Open();
  // The view is still open, yet the result is Deactivate and not TearDown, because the link looks
  // for a missing data set first.
  source.SetDataSet(nullptr);
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"ApplyCustomization", "TearDown", "BuildUserInterface",
                                                   "Deactivate"}));
}

TEST_F(MethodFrameDataLink, ADisabledOrUnboundLinkRunsNothing) {
  link.SetEnabled(false);
  view.Open();
  view.Close();
  // Enabling only stores the flag: the opening and closing missed meanwhile are not replayed.
  link.SetEnabled(true);
  link.SetFrame(nullptr);
  view.Open();
  EXPECT_TRUE(frame.calls.empty());
}

}  // namespace
}  // namespace kuv
