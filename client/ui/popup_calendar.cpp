/*
 * Draws a month calendar and runs it as a modal popup beside an edit. The grid holds the one date;
 * its setters rebuild the month's offset and the selected cell, and painting and hit tests work
 * from these. While the popup's loop runs, hooks on the form and the edit pass in cancel requests
 * and keys, and the captured mouse comes through WndProc. Handlers change the grid at once and end
 * the loop through two flags, so a cancelled popup can leave a changed date behind: callers must
 * go by the answer of Popup.
 */
#include "client/ui/popup_calendar.h"

#include <algorithm>

#include "platform/controls/application.h"
#include "platform/controls/monitors.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// Indexed by weekday number with Sunday first, not by grid column; Paint turns a column into a
// weekday before the lookup.
const char* const kWeekdayInitials[7] = {"D", "S", "T", "Q", "Q", "S", "S"};

// Right and bottom are exclusive: a button from 5 to 18 holds x = 17 but not x = 18.
bool CalendarRectHolds(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// The buttons' pictures, drawn by code: an arrow (left or right) or the
// today mark, raised when hot and sunken when pressed.
void PaintCalendarButton(TCanvas& canvas, TPopupCalendar::TCalendarButton button, TPopupCalendar::TButtonState state,
                         const TRect& r) {
  canvas.Brush = {state == TPopupCalendar::bsPressed ? clBtnShadow : clWindow, TBrushStyle::bsSolid};
  canvas.FillRect(r);
  if (state != TPopupCalendar::bsPlain) {
    canvas.Brush = {state == TPopupCalendar::bsHot ? clBtnShadow : clBlack, TBrushStyle::bsSolid};
    canvas.FrameRect(r);
  }
  const TColor ink = state == TPopupCalendar::bsPressed ? clWhite : clBlack;
  canvas.Pen = {ink, 1, TPenStyle::psSolid};
  canvas.Brush = {ink, TBrushStyle::bsSolid};
  // For the rectangle {5, 5, 18, 18} the centre is (11, 11), so the left arrow has its tip at x =
  // 9 and its upright side at x = 13.
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  if (button == TPopupCalendar::cbPrior) canvas.Polygon({{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}});
  else if (button == TPopupCalendar::cbNext) canvas.Polygon({{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}});
  else canvas.Ellipse({cx - 3, cy - 3, cx + 4, cy + 4});
}

}  // namespace

const std::string& CalendarMonthName(int month) {
  static const std::array<std::string, 12> kNames = {
      "Janeiro", "Fevereiro", std::string("Março"_w), "Abril",   "Maio",     "Junho",
      "Julho",   "Agosto",    "Setembro",            "Outubro", "Novembro", "Dezembro"};
  // Months out of range are clamped, not refused: 0 gives January and 13 gives December. The
  // reference stays valid because the table is static.
  return kNames[size_t(std::clamp(month, 1, 12) - 1)];
}

// The day grid.

TInternalPopupCalendar::TInternalPopupCalendar() {
  SetControlStyle(ControlStyle() | csOpaque);
  SetColor(clWhite);
  Canvas().Font.Name = "Tahoma";
  Canvas().Font.Points = 8;
  // The grid has no parent yet, so the repaint requests this leads to are dropped by
  // InvalidateCell.
  SetDate(kuv::Date());
}

int TInternalPopupCalendar::Day() const {
  int y, m, d;
  DecodeDate(date_, y, m, d);
  return d;
}

int TInternalPopupCalendar::Month() const {
  int y, m, d;
  DecodeDate(date_, y, m, d);
  return m;
}

int TInternalPopupCalendar::Year() const {
  int y, m, d;
  DecodeDate(date_, y, m, d);
  return y;
}

void TInternalPopupCalendar::SetDate(TDateTime date) {
  date_ = date;
  DateChanged();
}

void TInternalPopupCalendar::SetStartOfWeek(TDayOfWeek day) {
  // The second modulo brings negative days into 0 to 6, as C++ keeps the sign of a remainder: -1
  // becomes 6, and 8 becomes 1.
  startOfWeek_ = ((day % 7) + 7) % 7;
  DateChanged();
}

void TInternalPopupCalendar::SetDay(int day) {
  if (day < 1 || day > DaysInMonth(Year(), Month())) return;
  SetDate(EncodeDate(Year(), Month(), day));
}

void TInternalPopupCalendar::SetMonth(int month) {
  // The day is not cut to fit here, unlike in StepMonth: with 31 January set, month 2 is ignored.
  if (month < 1 || month > 12 || Day() > DaysInMonth(Year(), month)) return;
  SetDate(EncodeDate(Year(), month, Day()));
}

void TInternalPopupCalendar::SetYear(int year) {
  TDateTime date;
  // TryEncodeDate also refuses a day the year lacks, so 29 February stays put when the new year is
  // not a leap year.
  if (year >= 1 && TryEncodeDate(year, Month(), Day(), date)) SetDate(date);
}

void TInternalPopupCalendar::StepMonth(int delta) {
  int year = Year(), month = Month() + delta;
  // One correction by 12 is enough only for small steps; callers pass -1 or +1. January minus 1
  // gives month 0, which becomes December of the year before.
  if (month < 1) month += 12, --year;
  if (month > 12) month -= 12, ++year;
  TDateTime date;
  if (TryEncodeDate(year, month, std::min(Day(), DaysInMonth(year, month)), date)) SetDate(date);
}

void TInternalPopupCalendar::DateChanged() {
  // The number of blank cells before day 1. DayOfWeek counts Sunday as 1, hence the -1; adding 7
  // keeps the value from going negative when the week starts later than that weekday.
  const int a = (DayOfWeek(EncodeDate(Year(), Month(), 1)) - 1 - startOfWeek_ + 7) % 7;
  // The weekday numbers here count Sunday as 0, so a month starting on the
  // week's first day lands in column 0 of row 1.
  offset_ = 1 - a;
  // Example: November 2025 starts on a Saturday, so a is 6 and the offset is -5. Day 3 gives cell
  // 8, which is column 1 of row 2, and DayAt(1, 2) leads back to 3.
  const int cell = Day() - offset_;
  // The old cell must be invalidated before column_ and row_ change, or its highlight would stay.
  // Only two cells are marked, so a change of month relies on UpdateHeader to repaint the rest.
  InvalidateCell(column_, row_);
  column_ = cell % 7;
  row_ = cell / 7 + 1;
  InvalidateCell(column_, row_);
}

int TInternalPopupCalendar::DayAt(int column, int row) const {
  const int day = column + offset_ + 7 * row - 7;
  return row >= 1 && day >= 1 && day <= DaysInMonth(Year(), Month()) ? day : 0;
}

TRect TInternalPopupCalendar::CellRect(int column, int row) const {
  const int w = CellWidth(), h = CellHeight();
  return {column * w, row * h, column * w + w, row * h + h};
}

bool TInternalPopupCalendar::CellAt(TPoint point, int& column, int& row) const {
  // Negative points are refused before dividing, since -3 / 21 is 0 and would count as column 0.
  // On this path column and row are left unset.
  if (point.X < 0 || point.Y < 0 || CellWidth() == 0 || CellHeight() == 0) return false;
  column = point.X / CellWidth();
  row = point.Y / CellHeight();
  // Integer cell sizes leave a strip at the edges: a width of 151 gives cells of 21, so x from 147
  // on falls in column 7 and is refused.
  return column < 7 && row < 7;
}

bool TInternalPopupCalendar::SelectCell(int column, int row) {
  const int day = DayAt(column, row);
  if (day == 0) return false;
  SetDay(day);
  return true;
}

void TInternalPopupCalendar::InvalidateCell(int column, int row) {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  TRect r = CellRect(column, row);
  // The grid is painted on its parent's window, so the cell is moved from grid to parent
  // coordinates.
  r = {r.Left + Left(), r.Top + Top(), r.Right + Left(), r.Bottom + Top()};
  Parent()->InvalidateRect(&r, false);
}

void TInternalPopupCalendar::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(ClientRect());
  const TDateTime today = kuv::Date();
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) {
      TRect r = CellRect(column, row);
      const int weekday = (column + startOfWeek_) % 7;
      std::string text;
      canvas.Font.Bold = false;
      if (row == 0) {
        canvas.Brush = {clSilver, TBrushStyle::bsSolid};
        canvas.FillRect(r);
        canvas.Font.Bold = true;
        canvas.Font.Color = clGray;
        text = kWeekdayInitials[weekday];
      } else {
        const int day = DayAt(column, row);
        canvas.Brush = {clWindow, TBrushStyle::bsSolid};
        canvas.FillRect(r);
        if (day == 0) continue;
        TDateTime cellDate = EncodeDate(Year(), Month(), day);
        canvas.Font.Bold = cellDate == today;
        // Weekend days are red by weekday, not by column, so this holds for any start of the week.
        // The selected cell overrides the colour below.
        canvas.Font.Color = weekday == 0 || weekday == 6 ? clRed : clBlack;
        if (column == column_ && row == row_) {
          canvas.Brush = {clHighlight, TBrushStyle::bsSolid};
          canvas.Pen = {clHighlight, 1, TPenStyle::psSolid};
          canvas.RoundRect(r, 15, 15);
          canvas.Font.Color = clHighlightText;
        }
        text = std::to_string(day);
      }
      canvas.Brush.Style = TBrushStyle::bsClear;
      canvas.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// The popup.

TPopupCalendar::TPopupCalendar() {
  SetBounds(0, 0, 157, 120);
  SetColor(clWhite);
  Canvas().Font.Name = "Tahoma";
  Canvas().Font.Points = 7;
  Canvas().Font.Bold = true;
  calendar_ = Own(std::make_unique<TInternalPopupCalendar>());
  calendar_->SetParent(this);
  calendar_->SetBounds(5, 23, 151, 96);
}

TRect TPopupCalendar::ButtonRect(TCalendarButton button) {
  // Indexed in the enum's order, so cbNone must not be passed. The buttons end at y = 18, above
  // the grid's top at 23, so a point is never on both.
  static constexpr int kLefts[3] = {5, 20, 140};
  return {kLefts[button], 5, kLefts[button] + 13, 18};
}

void TPopupCalendar::UpdateHeader() {
  header_ = CalendarMonthName(calendar_->Month()) + " de " + std::to_string(calendar_->Year());
  // Repaints the whole popup, not just the header, which also refreshes the grid after a month
  // step.
  if (HandleAllocated()) Invalidate();
}

void TPopupCalendar::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(client);
  canvas.Brush = {clBtnShadow, TBrushStyle::bsSolid};
  canvas.FrameRect(client);
  for (TCalendarButton button : {cbPrior, cbToday, cbNext})
    PaintCalendarButton(canvas, button, states_[button], ButtonRect(button));
  TRect label{34, 6, 142, 21};
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Color = clBlack;
  canvas.DrawText(header_, label, DT_CENTER | DT_SINGLELINE);
}

bool TPopupCalendar::Popup(TWinControl& form, TWinControl& edit, int x, int y) {
  const TRect work = WorkAreaRect();
  // The outer max wins, so a popup larger than the screen keeps its left edge visible. With a
  // screen 1280 wide and a popup of 157, x = 5000 becomes 1123.
  x = std::max(0, std::min(x, Screen().Width - Width()));
  y = std::max(0, std::min(y, work.Bottom - Height()));
  // Kept so that MouseMessage can put this day back when the mouse leaves the day rows.
  startDay_ = calendar_->Day();
  UpdateHeader();
  accepted_ = false;
  running_ = true;

  SetBounds(x, y, Width(), Height());
  ShowTopLevelWindow(*this, false);
  // The present procedures are copied before being replaced: the hooks call these copies, and
  // TRestore puts them back.
  TWndMethod formProc = form.WindowProc, editProc = edit.WindowProc;
  form.WindowProc = [this, formProc](TMessage& m) {
    if (m.Msg == WM_CANCELMODE) Cancel();
    formProc(m);
  };
  edit.WindowProc = [this, editProc](TMessage& m) {
    // Keys are consumed here and never reach the edit's own procedure, so typing does not change
    // its text.
    if (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR) return EditKey(m);
    editProc(m);
  };
  SetCaptureControl(this);
  struct TRestore {
    TPopupCalendar& Popup;
    TWinControl &Form, &Edit;
    TWndMethod FormProc, EditProc;
    // Runs on every way out, exceptions included. The hooks capture this popup and must not
    // outlive it; the capture is released only if the popup still holds it.
    ~TRestore() {
      Form.WindowProc = FormProc;
      Edit.WindowProc = EditProc;
      if (GetCaptureControl() == &Popup) SetCaptureControl(nullptr);
      Popup.running_ = false;
      HideTopLevelWindow(Popup);
      Popup.DestroyHandle();
      Form.InvalidateRect(nullptr, false);
      Form.Update();
    }
  } restore{*this, form, edit, formProc, editProc};
  // The loop's own result is not used. If it ends without Accept, accepted_ still has the false
  // set above, and Popup answers that.
  RunModalLoop([this] { return !running_ ? (accepted_ ? TModalLoopState::mlAccepted : TModalLoopState::mlCancelled)
                                         : TModalLoopState::mlRunning; });
  return accepted_;
}

void TPopupCalendar::Accept() {
  accepted_ = true;
  running_ = false;
}

void TPopupCalendar::Cancel() { running_ = false; }

// SetDay ignores days outside the month, so the arrow keys stop at its first and last day and the
// header needs no update.
void TPopupCalendar::StepDay(int delta) { calendar_->SetDay(calendar_->Day() + delta); }

void TPopupCalendar::EditKey(TMessage& message) {
  // Keys arriving after Accept or Cancel, but before the hooks are removed, are swallowed without
  // effect.
  if (!running_) return;
  if (message.Msg == WM_CHAR) return Cancel();
  switch (message.WParam) {
    case VK_RETURN: return Accept();
    case VK_LEFT: return StepDay(-1);
    case VK_RIGHT: return StepDay(+1);
    case VK_UP:
      calendar_->StepMonth(-1);
      return UpdateHeader();
    case VK_DOWN:
      calendar_->StepMonth(+1);
      return UpdateHeader();
    default: return Cancel();
  }
}

TPopupCalendar::TCalendarButton TPopupCalendar::ButtonAt(TPoint point) const {
  for (TCalendarButton button : {cbPrior, cbToday, cbNext})
    if (CalendarRectHolds(ButtonRect(button), point)) return button;
  return cbNone;
}

void TPopupCalendar::SetButtonStates(TCalendarButton hot, bool pressed) {
  for (TCalendarButton button : {cbPrior, cbToday, cbNext}) {
    // Passing cbNone as hot makes each button plain, as it matches none of them.
    TButtonState state = button != hot ? bsPlain : pressed ? bsPressed : bsHot;
    if (state == states_[button]) continue;
    states_[button] = state;
    TRect r = ButtonRect(button);
    if (HandleAllocated()) InvalidateRect(&r, false);
  }
}

void TPopupCalendar::MouseMessage(TMessage& message) {
  const TPoint p = PointFromLParam(message.LParam);
  const TPoint inGrid{p.X - calendar_->Left(), p.Y - calendar_->Top()};
  const TCalendarButton button = ButtonAt(p);
  int column, row;
  const bool onGrid = calendar_->CellAt(inGrid, column, row);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      // With the mouse captured, presses outside the popup arrive here too, in its coordinates,
      // and close it.
      if (!CalendarRectHolds(ClientRect(), p)) return Cancel();
      // The weekday row and blank cells fail SelectCell, so a press there leaves the popup open.
      if (onGrid && calendar_->SelectCell(column, row)) return Accept();
      pressed_ = button;
      return SetButtonStates(button, true);
    case WM_MOUSEMOVE:
      // Hovering moves the real selection; a blank cell leaves it as it was. In a month too short
      // for startDay_, SetDay ignores the call and the last hovered day stays.
      if (onGrid && row >= 1) calendar_->SelectCell(column, row);
      else calendar_->SetDay(startDay_);
      return SetButtonStates(button, pressed_ != cbNone && button == pressed_);
    case WM_LBUTTONUP: {
      // A button acts only when pressed and released on the same one; sliding off before the
      // release does nothing.
      const TCalendarButton released = pressed_ == button ? button : cbNone;
      pressed_ = cbNone;
      SetButtonStates(button, false);
      if (released == cbToday) {
        calendar_->SetDate(kuv::Date());
        return Accept();
      }
      if (released == cbPrior || released == cbNext) {
        calendar_->StepMonth(released == cbPrior ? -1 : +1);
        UpdateHeader();
      }
      return;
    }
    default: return;
  }
}

void TPopupCalendar::WndProc(TMessage& message) {
  // Other messages, painting among them, must still reach the base class while the popup runs.
  if (running_ && (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_MOUSEMOVE || message.Msg == WM_LBUTTONUP))
    return MouseMessage(message);
  TCustomControl::WndProc(message);
}

}  // namespace kuv
