// The popup calendar: the day grid's offset, month steps, the header, the
// popup loop's keys and mouse, its place on the screen and its picture.
#include "client/ui/popup_calendar.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

const bool calendarFontsPinned = test::PinTestFonts();

TEST(InternalPopupCalendar, TheFirstDayLandsInRowOneUnderItsWeekday) {
  struct {
    TDateTime Date;
    int Column;
  } cases[] = {{EncodeDate(2026, 3, 18), 0},    // starts on a Sunday
               {EncodeDate(2025, 11, 3), 6},    // on a Saturday
               {EncodeDate(2026, 12, 14), 2}};  // on a Tuesday
  for (const auto& c : cases) {
    TInternalPopupCalendar grid;
    grid.SetDate(c.Date);
    EXPECT_EQ(grid.DayAt(c.Column, 1), 1) << c.Column;
    if (c.Column > 0) {
      EXPECT_EQ(grid.DayAt(c.Column - 1, 1), 0);
    }
    // The selected cell shows the date's day.
    EXPECT_EQ(grid.DayAt(grid.SelectedColumn(), grid.SelectedRow()), grid.Day());
  }
}

TEST(InternalPopupCalendar, MonthStepsAreCutToTheMonthAndBadPartsAreIgnored) {
  TInternalPopupCalendar grid;
  grid.SetDate(EncodeDate(2026, 3, 31));
  grid.StepMonth(+1);
  EXPECT_EQ(grid.Date(), EncodeDate(2026, 4, 30));
  grid.SetDate(EncodeDate(2024, 1, 31));
  grid.StepMonth(+1);
  EXPECT_EQ(grid.Date(), EncodeDate(2024, 2, 29));
  grid.SetDate(EncodeDate(2026, 1, 10));
  grid.StepMonth(-1);
  EXPECT_EQ(grid.Date(), EncodeDate(2025, 12, 10));
  grid.SetDate(EncodeDate(2026, 1, 31));
  grid.SetDay(0);
  grid.SetMonth(13);
  grid.SetMonth(2);  // 31 February
  grid.SetYear(0);
  EXPECT_EQ(grid.Date(), EncodeDate(2026, 1, 31));
  EXPECT_FALSE(grid.SelectCell(0, 0));  // the weekday row
}

class PopupCalendarLoop : public testing::Test {
 protected:
  TManualClock clock;
  TWinControl form, edit;
  TPopupCalendar calendar;
  void SetUp() override {
    SetWindowClock(&clock);
    form.SetBounds(0, 0, 400, 300);
    edit.SetParent(&form);
    edit.SetBounds(10, 10, 88, 21);
    form.HandleNeeded();
    calendar.SetDate(EncodeDate(2026, 3, 18));
    calendar.HandleNeeded();
  }
  void TearDown() override { SetWindowClock(nullptr); }
  void PostKey(uint16_t key) { PostMessage(edit.Handle(), WM_KEYDOWN, key, 0); }
  void PostMouse(uint32_t msg, TPoint p) { PostMessage(calendar.Handle(), msg, 0, MakeLParam(p.X, p.Y)); }
  // The centre of a day cell in the popup's coordinates.
  TPoint Cell(int column, int row) {
    TInternalPopupCalendar& grid = calendar.Calendar();
    return {grid.Left() + column * grid.CellWidth() + 3, grid.Top() + row * grid.CellHeight() + 3};
  }
};

TEST_F(PopupCalendarLoop, KeysStepDaysAndMonthsEnterAccepts) {
  PostKey(VK_RIGHT);
  PostKey(VK_DOWN);
  PostKey(VK_DOWN);
  PostKey(VK_UP);
  PostKey(VK_RETURN);
  EXPECT_TRUE(calendar.Popup(form, edit, 20, 31));
  EXPECT_EQ(calendar.Date(), EncodeDate(2026, 4, 19));
  EXPECT_EQ(calendar.Header(), "Abril de 2026");
  EXPECT_FALSE(calendar.Running());
  EXPECT_FALSE(calendar.HandleAllocated());
  EXPECT_EQ(GetCaptureControl(), nullptr);

  PostKey('X');
  EXPECT_FALSE(calendar.Popup(form, edit, 20, 31));
  EXPECT_EQ(calendar.Header(), "Abril de 2026");
  // No input left: cancelled.
  EXPECT_FALSE(calendar.Popup(form, edit, 20, 31));
}

TEST_F(PopupCalendarLoop, TheHeaderNamesTheMonthInPortuguese) {
  PostKey(VK_RETURN);
  calendar.Popup(form, edit, 0, 0);
  EXPECT_EQ(calendar.Header(), std::string("Março de 2026"_w));
}

TEST_F(PopupCalendarLoop, ThePopupStaysOnTheScreen) {
  PostKey(VK_RETURN);
  calendar.Popup(form, edit, 5000, -40);
  EXPECT_EQ(calendar.Left(), 1280 - 157);
  EXPECT_EQ(calendar.Top(), 0);
}

TEST_F(PopupCalendarLoop, MouseSelectsSteppingButtonsAndToday) {
  // A press on a day accepts it; moving over the weekday row puts the start day back.
  PostMouse(WM_MOUSEMOVE, Cell(3, 2));
  PostMouse(WM_MOUSEMOVE, Cell(3, 0));
  PostMouse(WM_LBUTTONDOWN, Cell(4, 3));
  EXPECT_TRUE(calendar.Popup(form, edit, 0, 0));
  EXPECT_EQ(calendar.Date(), EncodeDate(2026, 3, 19));

  // Next month twice, previous once, then a press outside cancels.
  const TRect next = TPopupCalendar::ButtonRect(TPopupCalendar::cbNext);
  const TRect prior = TPopupCalendar::ButtonRect(TPopupCalendar::cbPrior);
  for (TRect b : {next, next, prior}) {
    PostMouse(WM_LBUTTONDOWN, {b.Left + 2, b.Top + 2});
    PostMouse(WM_LBUTTONUP, {b.Left + 2, b.Top + 2});
  }
  PostMouse(WM_LBUTTONDOWN, {-5, 40});
  EXPECT_FALSE(calendar.Popup(form, edit, 0, 0));
  EXPECT_EQ(calendar.Date(), EncodeDate(2026, 4, 19));
  EXPECT_EQ(calendar.Header(), "Abril de 2026");

  const TRect today = TPopupCalendar::ButtonRect(TPopupCalendar::cbToday);
  PostMouse(WM_LBUTTONDOWN, {today.Left + 2, today.Top + 2});
  PostMouse(WM_LBUTTONUP, {today.Left + 2, today.Top + 2});
  EXPECT_TRUE(calendar.Popup(form, edit, 0, 0));
  EXPECT_EQ(calendar.Date(), Date());
}

TEST_F(PopupCalendarLoop, CancelModeAtTheFormCancels) {
  PostMessage(form.Handle(), WM_CANCELMODE, 0, 0);
  PostKey(VK_RETURN);
  EXPECT_FALSE(calendar.Popup(form, edit, 0, 0));
}

// March with a selected day and a hot button, taken while the popup runs.
TEST_F(PopupCalendarLoop, PictureOfMarchWithASelectedDayAndAHotButton) {
  ASSERT_TRUE(calendarFontsPinned);
  test::ExpectSamplePictures(CalendarSamples());
}

}  // namespace
}  // namespace kuv
