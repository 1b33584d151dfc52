// A data view's busy state on the window clock: the busy overlay after two
// seconds of a run, the refresh overlay, and the tab of the notebook page
// the item lies on.
#include <gtest/gtest.h>

#include "client/ui/link_button.h"
#include "client/ui/pager.h"
#include "client/ui/status_panel.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/timer.h"
#include "platform/controls/window_clock.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::TRunnerView;

class BusyViewTest : public Testing::DataViewTest {
 protected:
  BusyViewTest() {
    SetWindowClock(&clock);
    dashboard.SetBounds(0, 0, 400, 300);
  }
  ~BusyViewTest() override { SetWindowClock(nullptr); }
  // A view with a query whose answer waits for the test.
  TRunnerView& WaitingView(const std::string& name) {
    TRunnerView& view = NewView(name);
    AddItem(view, "carteira.uf", MDModel::mtDim);
    view.Deferred = true;
    return view;
  }
  void Wait(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    ProcessMessages();
  }
  TManualClock clock;
};

TEST_F(BusyViewTest, AnItemFreedDuringItsRunLetsThePageLayOutAgain) {
  dashboard.HandleNeeded();
  auto view = std::make_unique<TRunnerView>(nullptr);
  view->SetName("Solto");
  view->SetParent(&dashboard);
  AddItem(*view, "carteira.uf", MDModel::mtDim);
  view->Deferred = true;
  view->Open();
  EXPECT_TRUE(dashboard.AlignDisabled());
  view.reset();
  EXPECT_FALSE(dashboard.AlignDisabled());
}

TEST_F(BusyViewTest, ALongRunShowsTheBusyOverlayUntilItsAnswer) {
  dashboard.HandleNeeded();
  TRunnerView& view = WaitingView("A");
  view.Open();
  EXPECT_TRUE(view.Busy());
  EXPECT_FALSE(view.IsReady());
  EXPECT_TRUE(dashboard.AlignDisabled());  // the page keeps its layout during the run
  Wait(kBusyOverlayDelayMs - 1);
  EXPECT_EQ(view.BusyOverlay(), nullptr);
  Wait(1);
  ASSERT_NE(view.BusyOverlay(), nullptr);
  EXPECT_FALSE(view.BusyTimer().Enabled());
  EXPECT_EQ(view.BusyOverlay()->Parent(), &dashboard);
  EXPECT_EQ(view.BusyOverlay()->BoundsRect(), view.BoundsRect());
  EXPECT_FALSE(view.BusyOverlay()->CancelButton()->Visible());
  view.Open();  // a new run while busy starts the wait again
  EXPECT_EQ(view.BusyOverlay(), nullptr);
  view.RefreshDone();
  EXPECT_FALSE(view.Busy());
  EXPECT_FALSE(dashboard.AlignDisabled());  // two starts of one run hold it once
  EXPECT_EQ(view.BusyOverlay(), nullptr);
  Wait(kBusyOverlayDelayMs);
  EXPECT_EQ(view.BusyOverlay(), nullptr);
}

TEST_F(BusyViewTest, WithoutAWindowOnlyTheStateChanges) {
  TRunnerView& view = WaitingView("A");
  view.Open();
  EXPECT_TRUE(view.Busy());
  EXPECT_FALSE(view.BusyTimer().Enabled());
  view.RefreshDone();
  EXPECT_FALSE(view.Busy());
}

TEST_F(BusyViewTest, TheRefreshOverlayLastsUntilTheAnswer) {
  dashboard.HandleNeeded();
  TRunnerView& view = WaitingView("A");
  view.Open();
  view.RefreshDone();
  view.Refresh();
  ASSERT_NE(view.RefreshOverlay(), nullptr);
  EXPECT_EQ(view.Runs, 2);
  view.RefreshDone();
  EXPECT_EQ(view.RefreshOverlay(), nullptr);
  // A refresh whose context is not complete runs nothing: no overlay is left behind.
  TRunnerView& linked = WaitingView("B");
  linked.ContextLinks().push_back({"nenhum", {}});
  linked.Open();
  linked.Refresh();
  EXPECT_EQ(linked.RefreshOverlay(), nullptr);
  EXPECT_EQ(linked.Runs, 0);
}

TEST_F(BusyViewTest, ARunThatFailsToStartEndsTheBusyState) {
  dashboard.HandleNeeded();
  TRunnerView& view = WaitingView("A");
  view.Fails = true;
  EXPECT_THROW(view.Open(), Exception);
  EXPECT_FALSE(view.Busy());
  EXPECT_FALSE(view.BusyTimer().Enabled());
}

TEST_F(BusyViewTest, TheNotebookTabOfTheItemsPageShowsTheBusyState) {
  TPager pager;
  TMDODashboard page;
  page.SetUniverse(&universe);
  page.AutoRefresh = false;
  page.SetParent(&pager);
  TSelector& tab = *pager.Selectors().Add();
  tab.SetPage(&page);
  TSelector& other = *pager.Selectors().Add();
  auto* view = page.Own(std::make_unique<TRunnerView>(&page));
  view->SetParent(&page);
  view->Items().AddNew()->SetExpression("carteira.uf");
  view->Deferred = true;
  view->Open();
  EXPECT_TRUE(tab.Busy());
  EXPECT_FALSE(other.Busy());
  view->RefreshDone();
  EXPECT_FALSE(tab.Busy());
}

}  // namespace
}  // namespace kuv::Reports
