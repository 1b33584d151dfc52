#pragma once
// The popup calendar of the date edit: a month header in Portuguese, buttons
// for the previous month, today and the next month, and a 7 x 7 day grid
// (TInternalPopupCalendar) with weekday initials in its first row. While
// open it runs its own message loop over the edit's keys and the captured
// mouse, and answers whether a date was accepted.
#include <array>
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/values/date_time.h"

namespace kuv {

// 0 = Sunday .. 6 = Saturday.
using TDayOfWeek = int;

// "Janeiro" .. "Dezembro" (Windows-1252).
const std::string& CalendarMonthName(int month);

class TInternalPopupCalendar : public TGraphicControl {
 public:
  TInternalPopupCalendar();

  TDateTime Date() const { return date_; }
  // Recomputes the offset and selects the date's cell.
  void SetDate(TDateTime date);
  TDayOfWeek StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TDayOfWeek day);
  int Day() const;
  int Month() const;
  int Year() const;
  // Values below 1, a month above 12 and a day above the month's length are ignored.
  void SetDay(int day);
  void SetMonth(int month);
  void SetYear(int year);
  // The same day of the next (+1) or previous (-1) month, cut to that month's length.
  void StepMonth(int delta);

  int CellWidth() const { return Width() / 7; }
  int CellHeight() const { return Height() / 7; }
  // The day shown in a cell (row 1 to 6), or 0 for a blank cell.
  int DayAt(int column, int row) const;
  // The cell under a point of the grid; false outside it.
  bool CellAt(TPoint point, int& column, int& row) const;
  // Selects a non-blank cell: its day goes into the date.
  bool SelectCell(int column, int row);
  int SelectedColumn() const { return column_; }
  int SelectedRow() const { return row_; }
  int Offset() const { return offset_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TInternalPopupCalendar");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  void DateChanged();
  void InvalidateCell(int column, int row);
  TRect CellRect(int column, int row) const;

  TDateTime date_ = 0;
  TDayOfWeek startOfWeek_ = 0;
  int offset_ = 0;
  int column_ = 0, row_ = 1;
};

class TPopupCalendar : public TCustomControl {
 public:
  enum TCalendarButton { cbPrior, cbToday, cbNext, cbNone };
  enum TButtonState { bsPlain, bsHot, bsPressed };

  TPopupCalendar();

  TInternalPopupCalendar& Calendar() { return *calendar_; }
  TDateTime Date() const { return calendar_->Date(); }
  void SetDate(TDateTime date) { calendar_->SetDate(date); }
  // The month name, " de " and the year.
  const std::string& Header() const { return header_; }
  bool Accepted() const { return accepted_; }
  bool Running() const { return running_; }
  int StartDay() const { return startDay_; }
  TButtonState ButtonState(TCalendarButton button) const { return states_[button]; }
  static TRect ButtonRect(TCalendarButton button);

  // Shows the popup at screen point (x, y), kept on the screen, and runs
  // its loop over the keys of edit and the presses on form until a date is
  // accepted or the popup is cancelled; answers Accepted.
  bool Popup(TWinControl& form, TWinControl& edit, int x, int y);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPopupCalendar");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  void UpdateHeader();
  void Accept();
  void Cancel();
  void EditKey(TMessage& message);
  void MouseMessage(TMessage& message);
  TCalendarButton ButtonAt(TPoint point) const;
  void SetButtonStates(TCalendarButton hot, bool pressed);
  void StepDay(int delta);

  TInternalPopupCalendar* calendar_;
  std::string header_ = "Jan 1997";
  int startDay_ = 0;
  bool accepted_ = false;
  bool running_ = false;
  std::array<TButtonState, 3> states_{bsPlain, bsPlain, bsPlain};
  TCalendarButton pressed_ = cbNone;
};

}  // namespace kuv
