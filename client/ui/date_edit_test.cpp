// The date edit: its format from the short date format, the completion of
// typed dates, the typing filter with its beeps, entering and leaving, and
// the calendar opened from the button.
#include "client/ui/date_edit.h"

#include <gtest/gtest.h>

#include "platform/controls/beep.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"

namespace kuv {
namespace {

TEST(DateEditFormat, RunsOfDMAndYBecomeTheEditFormat) {
  // The last case mixes upper case with two dots in a row: both dots must survive while YY still
  // grows to "yyyy".
  const std::pair<const char*, const char*> cases[] = {{"dd/MM/yyyy", "dd/mm/yyyy"},
                                                       {"d/M/yy", "dd/mm/yyyy"},
                                                       {"yyyy-MM-dd", "yyyy-mm-dd"},
                                                       {"MM..dd.YY", "mm..dd.yyyy"}};
  for (auto [shortFormat, editFormat] : cases) EXPECT_EQ(DateEditFormat(shortFormat), editFormat) << shortFormat;
}

TEST(CompleteDateText, CompletesByPositionFromToday) {
  // Today is fixed, so the parts filled in are known: "5" takes month and year from it, "1503"
  // only the year. "123" and "12345" have lengths that are not completed and show the plain cut by
  // position, and "1503202177" loses its last two characters.
  const TDateTime today = EncodeDate(2026, 12, 14);
  const std::pair<const char*, const char*> cases[] = {
      {"5", "05/12/2026"},   {"15", "15/12/2026"},  {"1503", "15/03/2026"}, {"05/03", "05/03/2026"},
      {"123", "12/3/"},      {"12345", "12/34/5"},  {"150320", "15/03/20"}, {"15032021", "15/03/2021"},
      {"1503202177", "15/03/2021"}};
  for (auto [typed, completed] : cases) EXPECT_EQ(CompleteDateText(typed, '/', today), completed) << typed;
}

class TBeepCounter {
 public:
  // The routine captures this, so the destructor has to take it out before the counter goes away.
  TBeepCounter() { SetBeepRoutine([this] { ++Beeps; }); }
  ~TBeepCounter() { SetBeepRoutine(nullptr); }
  int Beeps = 0;
};

// A form with the edit and a second control that exists to take the focus away, which runs DoExit.
// The form owns both, so the plain pointers last as long as the fixture.
struct TDateEditFixture {
  TWinControl form;
  TDateEdit* edit;
  TWinControl* other;
  TDateEditFixture() {
    form.SetBounds(0, 0, 300, 200);
    edit = form.Own(std::make_unique<TDateEdit>());
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 88, 21);
    other = form.Own(std::make_unique<TWinControl>());
    other->SetParent(&form);
    form.HandleNeeded();
  }
  void Type(const std::string& text) {
    edit->SetFocus();
    for (char c : text) TypeChar(form, c);
  }
  void Leave() { other->SetFocus(); }
};

TEST(DateEdit, TypedDatesAreCompletedOnLeavingAndShownBlackOrRed) {
  // The expected month and year come from the clock because CompletedText completes from the
  // current date. "310299" already has six digits and is not completed; it turns red because
  // February has no 31st.
  const std::string month = FormatDateTime("mm", Date()), year = FormatDateTime("yyyy", Date());
  struct {
    const char* Typed;
    std::string Shown;
    TColor Colour;
  } cases[] = {{"2", "02/" + month + "/" + year, clBlack},
               {"0503", "05/03/" + year, clBlack},
               {"123", "12/3/", clRed},
               {"310299", "31/02/99", clRed}};
  for (const auto& c : cases) {
    // A new fixture for each case keeps the text and font colour of one from reaching the next.
    TDateEditFixture f;
    f.Type(c.Typed);
    f.Leave();
    EXPECT_EQ(f.edit->Text(), c.Shown) << c.Typed;
    EXPECT_EQ(f.edit->Canvas().Font.Color, c.Colour) << c.Typed;
  }
}

TEST(DateEdit, SeparatorsBeyondTwoAndLettersBeepAndAreDropped) {
  TBeepCounter counter;
  TDateEditFixture f;
  // The third slash and the x beep once each; the other five characters are kept.
  f.Type("1/2/3/x");
  EXPECT_EQ(f.edit->Text(), "1/2/3");
  EXPECT_EQ(counter.Beeps, 2);
  f.Type(std::string(1, char(VK_BACK)));  // Backspace passes
  EXPECT_EQ(counter.Beeps, 2);
}

TEST(DateEdit, EnteringDropsTheSeparatorsAndSelectsAllGetDateFallsBackToToday) {
  TDateEditFixture f;
  EXPECT_EQ(f.edit->GetDate(), Date());
  // The edit has no focus yet, so SetDate keeps the separators; SetFocus below then removes them
  // through DoEnter.
  f.edit->SetDate(EncodeDate(2026, 3, 5));
  EXPECT_EQ(f.edit->Text(), "05/03/2026");
  EXPECT_EQ(f.edit->GetDate(), EncodeDate(2026, 3, 5));
  f.edit->SetFocus();
  EXPECT_EQ(f.edit->Text(), "05032026");
  EXPECT_EQ(f.edit->SelLength(), 8);
  EXPECT_EQ(f.edit->GetDate(), EncodeDate(2026, 3, 5));
  // "99" is completed to day 99 of the current month, which does not parse, so GetDate answers
  // today.
  f.edit->SetText("99");
  EXPECT_EQ(f.edit->GetDate(), Date());
}

TEST(DateEdit, TheButtonOpensTheCalendarAndItsDateBecomesTheText) {
  TManualClock clock;
  SetWindowClock(&clock);
  TDateEditFixture f;
  f.edit->SetDate(EncodeDate(2026, 3, 31));
  int selected = 0;
  f.edit->OnDateSelected = [&](TControl*) { ++selected; };
  // The calendar's loop reads the keys that reach the edit: a month on, then Enter.
  PostMessage(f.edit->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  PostMessage(f.edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  // The click lands at x 95, three pixels inside the edit's right edge and so on the button. The
  // call returns after the calendar has closed, which is why the keys are queued beforehand.
  MouseDown(f.form, TMouseButton::mbLeft, {10 + 88 - 3, 20});
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(f.edit->Focused());
  // A month after 31 March is 30 April, as April has no 31st.
  EXPECT_EQ(f.edit->Text(), "30042026");
  EXPECT_FALSE(f.edit->ButtonPressed());

  // Read only: no calendar, so the posted key stays for the edit.
  f.edit->SetReadOnly(true);
  PostMessage(f.edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  MouseDown(f.form, TMouseButton::mbLeft, {10 + 88 - 3, 20});
  // A message still waiting here shows that no calendar loop took the Enter key.
  EXPECT_TRUE(ProcessMessages());
  EXPECT_EQ(selected, 1);
  // The clock is a local of this test, so it must be taken out before the test returns.
  SetWindowClock(nullptr);
}

}  // namespace
}  // namespace kuv
