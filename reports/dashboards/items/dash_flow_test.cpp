// The card flow: values formatted by their item's data type from the
// current record, blobs read as streams, the scroll bar that comes and goes
// with the content, and scrolling while a field is dragged near an edge.
#include "reports/dashboards/items/dash_flow.h"

#include <gtest/gtest.h>

#include "platform/controls/message_queue.h"
#include "platform/controls/timer.h"
#include "platform/controls/window_clock.h"
#include "platform/core/exception.h"
#include "platform/graphics/screen.h"
#include "platform/values/date_time.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "reports/dashboards/grid/graphic_scroll_bar.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_sample_flows.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::Reports {
namespace {

// An item of the flow reading the field of that name.
TMDColumnFlowLayoutItem& AddField(TMDODashFlow& flow, const std::string& field, int32_t dataType,
                                  const std::string& format = {}) {
  // The field name serves both as the item's name and as the column it reads. The returned
  // reference lets a caller set more, such as a width.
  TMDColumnFlowLayoutItem& item = AddFlowItem(flow, field, dataType, 10);
  item.SetResultFieldName(field);
  item.SetDisplayFormat(format);
  return item;
}

// The fixture owns the flow through a raw pointer. A recordset is a local of its test and is gone
// before the flow is deleted, which fits a flow that only borrows it.
class DashFlowTest : public ::testing::Test {
 protected:
  DashFlowTest() {
    Testing::StartReportUnits();
    flow = new TMDODashFlow();
    flow->SetViewMode(true);
  }
  ~DashFlowTest() override { delete flow; }
  TMDODashFlow* flow;
};

// One set of items reads two records, so any change in the text comes from the current record
// alone.
TEST_F(DashFlowTest, ValuesAreFormattedByTheItemsDataType) {
  TDisplayLocaleScope brazil("pt_BR");  // numbers as a Brazilian reader reads them; the record's keep "."
  // F is declared with three decimals, yet 1234.5 without a format is expected as "1234,5", not
  // padded to "1234,500".
  auto records = test::MakeRecordset({{"N", 'N'}, {"F", 'N', 15, 3}, {"D", 'D'}, {"T", 'H'}, {"S", 'A', 20}, {"M", 'A', 0}});
  const TDateTime day = EncodeDate(2024, 3, 15);
  const TDateTime moment = day + EncodeTime(14, 30, 5, 0);
  records->AppendValues(std::vector<Variant>{Variant(1234), Variant(1234.5), Variant::FromDate(day),
                                             Variant::FromDate(moment), Variant("Rio"), Variant("nota longa")});
  records->AppendValues(std::vector<Variant>(6, Variant::Null()));
  // The row of values must be current for the first round; the Next further down moves to the row
  // of nulls.
  records->First();
  struct TCase {
    const char* Field;
    int32_t Type;
    const char* Format;
    std::string Expected;
  };
  // The same number runs with and without a format: 1234 gives "1234" plain and "1.234,00" under
  // "#,##0.00", even for an integer item.
  const TCase cases[] = {
      {"N", ftInteger, "", "1234"},
      {"N", ftInteger, "#,##0.00", "1.234,00"},
      {"F", ftFloat, "#,##0.00", "1.234,50"},
      {"F", ftFloat, "", "1234,5"},
      {"D", ftDate, "", DateToStr(day)},
      {"D", ftDate, "yyyy-mm-dd", "2024-03-15"},
      {"T", ftDateTime, "", DateTimeToStr(moment)},
      {"S", ftString, "", "Rio"},
      {"M", ftMemo, "", "nota longa"},
  };
  // Filled in the order of cases, so items[i] belongs to cases[i] in both loops below.
  std::vector<TMDColumnFlowLayoutItem*> items;
  for (const TCase& c : cases) items.push_back(&AddField(*flow, c.Field, c.Type, c.Format));
  for (TMDColumnFlowLayoutItem* item : items) EXPECT_EQ(flow->GetDisplayText(*item), "") << "no recordset yet";

  flow->SetRecordset(records.get());
  // Setting the recordset has switched it to reading long fields with each record, which the memo
  // case relies on.
  EXPECT_TRUE(records->EagerBlobs());
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(flow->GetDisplayText(*items[i]), cases[i].Expected) << cases[i].Field << " " << cases[i].Format;
  records->Next();  // a record of nulls shows nothing, not a conversion error
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(flow->GetDisplayText(*items[i]), "") << cases[i].Field;
}

TEST_F(DashFlowTest, ABlobItemReadsItsStreamAndAFailureSaysSo) {
  auto records = test::MakeRecordset({{"FOTO", 'I'}, {"S", 'A', 10}});
  // The escape ends at "P", which is no hex digit, so the first byte is 0x89. A byte above 0x7F
  // shows that the stream comes back without any text conversion.
  records->AppendValues(std::vector<Variant>{Variant(std::string("\x89PNG bytes")), Variant("x")});
  records->First();
  flow->SetRecordset(records.get());
  TMDColumnFlowLayoutItem& picture = AddField(*flow, "FOTO", ftBlob);
  EXPECT_EQ(flow->GetItemStream(picture), "\x89PNG bytes");
  // S holds "x" in this record, so the nullptr comes from the item's string type and not from an
  // empty field.
  EXPECT_EQ(flow->GetImageStream(AddField(*flow, "S", ftString)), nullptr);
  TMDColumnFlowLayoutItem& missing = AddField(*flow, "NAO_HA", ftBlob);
  // Caught by hand because the message is compared too; without the ADD_FAILURE a call that throws
  // nothing would pass unnoticed.
  try {
    flow->GetImageStream(missing);
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "TMDODashFlow: Não foi possível carregar o Stream");
  }
}

// Items laid out for a paint without a canvas, as a scroll does.
int32_t RightmostItem(TMDODashFlow& flow) {
  // Left plus width gives an item's right edge: left 150 and width 140 reach 290. A flow without
  // items answers 0.
  int32_t right = 0;
  for (int i = 0; i < flow.FlowItems().Count(); ++i) {
    const TMDColumnFlowLayoutItem& item = *flow.FlowItems().FlowItem(i);
    right = std::max(right, item.Position[0] + item.Position[2]);
  }
  return right;
}

TEST_F(DashFlowTest, OverflowingContentShowsTheScrollBarAndLaysOutBesideIt) {
  flow->SetBounds(0, 0, 300, 60);
  // At 100 percent an item spans the width open to it, so its right edge tells whether room was
  // left for the bar.
  for (int i = 0; i < 12; ++i) AddField(*flow, "F" + std::to_string(i), ftString).SetWidthPercent(100);
  // Bar and item positions are settled by this layout, so it has to come before they are read.
  flow->PaintItems(nullptr, flow->ClientRect());
  ASSERT_TRUE(flow->ScrollBar().Visible());
  EXPECT_LE(RightmostItem(*flow), 300 - flow->ScrollBar().Width());
  const int32_t step = Screen().Height / 60;
  // The division rounds down and the last position is Max - 1, hence the 2. With step 18 and
  // content 400, 340 / 18 + 2 is 20, and position 19 scrolls 342 pixels, enough to reach the end.
  EXPECT_EQ(flow->ScrollBar().Max(), (flow->ContentHeight() - 60) / step + 2);

  const int32_t top = flow->FlowItems().FlowItem(0)->Position[1];
  flow->ScrollBar().SetPosition(2);
  // Item positions follow the bar only at the next layout. At step 18, position 2 puts the first
  // item 36 pixels higher.
  flow->PaintItems(nullptr, flow->ClientRect());
  EXPECT_EQ(flow->FlowItems().FlowItem(0)->Position[1], top - 2 * step);

  flow->SetBounds(0, 0, 300, 1000);  // room for all: the bar goes
  flow->PaintItems(nullptr, flow->ClientRect());
  EXPECT_FALSE(flow->ScrollBar().Visible());
  EXPECT_GT(RightmostItem(*flow), 300 - flow->ScrollBar().Width()) << "the whole width again";
}

class DashFlowDragTest : public DashFlowTest {
 protected:
  // The window clock is global and points at a member that dies before the base fixture deletes
  // the flow, so TearDown must take it out first.
  void SetUp() override { SetWindowClock(&clock); }
  void TearDown() override { SetWindowClock(nullptr); }
  // Moving the clock runs no timer by itself; the ticks that have come due are handled while
  // messages are processed.
  void Wait(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    ProcessMessages();
  }
  // Takes a height within the flow and converts it, since DragOver expects screen coordinates.
  void DragAt(int32_t y) {
    bool accept = false;
    const TPoint screen = flow->ClientToScreen({10, y});
    flow->DragOver(nullptr, screen.X, screen.Y, TDragState::dsDragMove, accept);
  }
  TManualClock clock;
};

// With a height of 100 and a band of 20, 90 lies in the bottom band, 10 in the top one and 50 in
// neither.
TEST_F(DashFlowDragTest, AFieldDraggedNearTheBottomScrollsDownEvery200MsUntilTheLastPosition) {
  flow->SetBounds(0, 0, 300, 100);
  for (int i = 0; i < 12; ++i) AddField(*flow, "F" + std::to_string(i), ftString);
  flow->PaintItems(nullptr, flow->ClientRect());
  const int32_t last = flow->ScrollBar().Max() - 1;
  // With fewer than two positions to go, the first tick would already reach the end and the later
  // steps would prove nothing.
  ASSERT_GE(last, 2);
  DragAt(90);
  EXPECT_EQ(flow->DragScrollDirection(), 1);
  // Entering the band only starts the timer: nothing moves at 199 ms, and the first step comes at
  // 200.
  Wait(199);
  EXPECT_EQ(flow->ScrollBar().Position(), 0);
  Wait(1);
  EXPECT_EQ(flow->ScrollBar().Position(), 1);
  // From position 1 it takes last - 1 ticks to reach the end, so four are left over to show that
  // the position stays there.
  for (int i = 0; i < last + 3; ++i) Wait(200);
  EXPECT_EQ(flow->ScrollBar().Position(), last);
  DragAt(50);  // the middle stops it
  EXPECT_FALSE(flow->DragScrollTimer().Enabled());
  DragAt(10);
  EXPECT_EQ(flow->DragScrollDirection(), -1);
  Wait(200);
  EXPECT_EQ(flow->ScrollBar().Position(), last - 1);
  // The drop point is still inside the top band, so it is the drop and not the place that ends the
  // scrolling.
  const TPoint screen = flow->ClientToScreen({10, 10});
  flow->DragDrop(nullptr, screen.X, screen.Y);
  EXPECT_EQ(flow->DragScrollDirection(), 0);
  // Two full intervals, enough for a timer still running to show itself.
  Wait(400);
  EXPECT_EQ(flow->ScrollBar().Position(), last - 1);
}

}  // namespace
}  // namespace kuv::Reports
