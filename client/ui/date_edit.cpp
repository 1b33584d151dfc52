/*
 * Completes loosely typed digits into a day, month and year text and paints the edit as a combo
 * box with a calendar button. DoEnter strips the separators from the text and DoExit puts them
 * back in completed form. GetDate, DoExit and DropDown read the text through CompletedText, so a
 * partial entry counts as the date it would become. Painting goes from WndProc to PaintBuffered,
 * which sends WM_PAINT back to the control to get the text alone.
 */
#include "client/ui/date_edit.h"

#include <algorithm>
#include <cctype>

#include "client/ui/popup_calendar.h"
#include "client/ui/std_painter.h"
#include "platform/controls/beep.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

std::string WithoutSeparators(const std::string& text, char separator) {
  std::string digits = text;
  std::erase(digits, separator);
  return digits;
}

}  // namespace

std::string DateEditFormat(const std::string& shortDateFormat) {
  std::string format;
  for (size_t i = 0; i < shortDateFormat.size();) {
    // The cast to uint8_t matters for characters above 127: as negative values they are outside
    // what toupper accepts.
    const char c = char(std::toupper(uint8_t(shortDateFormat[i])));
    size_t end = i + 1;
    while (end < shortDateFormat.size() && std::toupper(uint8_t(shortDateFormat[end])) == uint8_t(c)) ++end;
    if (c == 'D') format += "dd";
    else if (c == 'M') format += "mm";
    else if (c == 'Y') format += "yyyy";
    else {
      format += shortDateFormat[i];
      // The scan above may have covered a run such as "..", so the end is pulled back to one
      // character; otherwise "MM..dd" would lose a dot.
      end = i + 1;  // other characters are copied one at a time
    }
    i = end;
  }
  return format;
}

std::string CompleteDateText(const std::string& text, char separator, TDateTime today) {
  // The steps feed each other: "5" becomes "05", gains "122026" in December 2026 and then, at
  // eight characters, skips the last step. Lengths such as three or five match no step and are
  // only cut by position. Empty text would come out as two bare separators, so callers test for it
  // first.
  std::string digits = WithoutSeparators(text, separator);
  if (digits.size() == 1) digits = "0" + digits;
  if (digits.size() == 2) digits += FormatDateTime("mmyyyy", today);
  if (digits.size() == 4) digits += FormatDateTime("yyyy", today);
  // substr throws when its start lies beyond the end, so short text yields empty parts here
  // instead.
  auto part = [&](size_t from, size_t count) { return from < digits.size() ? digits.substr(from, count) : ""; };
  return part(0, 2) + separator + part(2, 2) + separator + part(4, 4);
}

TDateEdit::TDateEdit()
    : editFormat_(DateEditFormat(CurrentDateTimeSettings()->ShortDateFormat)),
      separator_(CurrentDateTimeSettings()->DateSeparator),
      buttonWidth_(Screen().ScrollBarWidth) {
  SetBounds(Left(), Top(), 88, 21);
  SetControlStyle(ControlStyle() & ~csAcceptsControls);
  SetControlState(ControlState() | csCustomPaint);
}

std::string TDateEdit::CompletedText() const { return CompleteDateText(Text(), separator_, kuv::Date()); }

// The flag is up for the whole SetText, so a ChangeHook reached from it can tell a rewrite from
// typing; the guard lowers it even if SetText throws.
void TDateEdit::Reformat(const std::string& text) {
  reformatting_ = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{reformatting_};
  SetText(text);
}

TDateTime TDateEdit::GetDate() {
  TDateTime date;
  if (Text().empty() || !TryStrToDate(CompletedText(), date)) return kuv::Date();
  return date;
}

void TDateEdit::SetDate(TDateTime date) {
  if (!Parent()) return;
  const std::string text = FormatDateTime(editFormat_, date);
  SetText(Focused() ? WithoutSeparators(text, separator_) : text);
}

void TDateEdit::KeyPress(char& key) {
  const bool digit = key >= '0' && key <= '9';
  const bool passes = digit || key == separator_ || key == char(VK_BACK) || key == char(VK_ESCAPE);
  if (!passes || (key == separator_ && std::count(Text().begin(), Text().end(), separator_) >= 2)) {
    MessageBeep();
    key = 0;
    return;
  }
  // The hook runs before the edit and may zero the key, which is how the data-aware edit consumes
  // Escape.
  KeyPressHook(key);
  if (key) TCustomEdit::KeyPress(key);
}

void TDateEdit::KeyDown(uint16_t& key, TShiftState shift) {
  KeyDownHook(key, shift);
  if (key) TCustomEdit::KeyDown(key, shift);
}

void TDateEdit::DoEnter() {
  Reformat(WithoutSeparators(Text(), separator_));
  TCustomEdit::DoEnter();
  SelectAll();
  EnterHook();
}

// A date that does not parse is only marked red here, not refused. ExitHook comes last because a
// descendant may throw from it, and by then the text is completed.
void TDateEdit::DoExit() {
  if (!Text().empty()) {
    Reformat(CompletedText());
    TDateTime date;
    Canvas().Font.Color = TryStrToDate(Text(), date) ? clBlack : clRed;
  }
  TCustomEdit::DoExit();
  ExitHook();
}

void TDateEdit::Change() {
  ChangeHook();
  TCustomEdit::Change();
}

// Uses SetText and not Reformat, so Reformatting() stays false and a descendant's ChangeHook takes
// the picked date for a real change.
void TDateEdit::DateSelected(TDateTime date) {
  const std::string text = FormatDateTime(editFormat_, date);
  if (Focused()) {
    SetText(WithoutSeparators(text, separator_));
    SelectAll();
  } else {
    SetText(text);
  }
  if (OnDateSelected) OnDateSelected(this);
}

void TDateEdit::DropDown() {
  TPopupCalendar calendar;
  calendar.SetDate(GetDate());
  if (!Text().empty()) {
    SetText(CompletedText());
    SelectAll();
  }
  if (CanFocus()) SetFocus();
  TWinControl* form = this;
  while (form->Parent()) form = form->Parent();
  // The right edges are lined up: for an edit at screen x 100, 88 wide, a calendar 150 wide starts
  // at 100 + 88 - 150 = 38.
  const TPoint origin = ClientToScreen({0, 0});
  if (calendar.Popup(*form, *this, origin.X + Width() - calendar.Width(), origin.Y + Height()))
    DateSelected(calendar.Date());
}

void TDateEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomEdit::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !OnButton(x) || ReadOnly()) return;
  // The button looks pressed while DropDown runs. The release guard raises it again even when
  // DateSelected throws, as it can in the data-aware edit.
  buttonPressed_ = true;
  Repaint();
  struct TRelease {
    TDateEdit& Edit;
    ~TRelease() {
      Edit.buttonPressed_ = false;
      Edit.Repaint();
    }
  } release{*this};
  DropDown();
}

void TDateEdit::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomEdit::MouseUp(button, shift, x, y);
  if (OnButton(x)) Repaint();
}

void TDateEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: return PaintMessage(message);
    // Erasing is reported as done, since the buffered paint covers the whole client area and a
    // separate erase would flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_SETCURSOR:
      SetCursor(OnButton(PointFromLParam(message.LParam).X) ? crArrow : crIBeam);
      return;
    default: break;
  }
  TCustomEdit::WndProc(message);
}

void TDateEdit::PaintMessage(TMessage& message) {
  if (!message.WParam) return PaintBuffered();
  auto& dc = *reinterpret_cast<TDeviceContext*>(message.WParam);
  // A picture of the window (a snapshot, a parent's paint into its context)
  // has the whole face; only PaintBuffered asks for the edit's text alone.
  if (!bufferingText_) return PaintCopy(dc);
  TCustomEdit::WndProc(message);
}

// The combo box's background with the edit's text into a bitmap, copied to
// the window; the button and the border go straight onto the window.
void TDateEdit::PaintBuffered() {
  TPaintStruct paint;
  TDeviceContext* dc = BeginPaint(paint);
  if (dc) {
    const TRect client = ClientRect();
    // The bitmap is at least one pixel each way, even for a control without size.
    TCairoDC buffer(std::max(client.Width(), 1), std::max(client.Height(), 1));
    StdPainter::PaintComboBoxBackground(this, &buffer, Enabled(), Focused(), client);
    // The flag steers the nested WM_PAINT past PaintCopy to the base edit; without it the button
    // and border would be drawn into the bitmap too.
    bufferingText_ = true;
    Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&buffer));
    bufferingText_ = false;
    dc->CopyRect(buffer, client, {0, 0});
    StdPainter::PaintComboBoxButton(this, dc, Enabled(), buttonPressed_, ButtonRect());
    StdPainter::PaintComboBoxBorder(this, dc, client);
  }
  EndPaint(paint);
}

void TDateEdit::PaintCopy(TDeviceContext& dc) {
  const TRect client = ClientRect();
  StdPainter::PaintComboBoxBackground(this, &dc, Enabled(), Focused(), client);
  StdPainter::PaintComboBoxButton(this, &dc, Enabled(), buttonPressed_, ButtonRect());
  StdPainter::DrawEditText(this, &dc, Text(), Canvas().Font, client);
  StdPainter::PaintComboBoxBorder(this, &dc, client);
}

}  // namespace kuv
