/*
 * Implements a single-line text box around one string and two indexes into it, anchor_ and caret_,
 * with the selection between them. Keys and window messages lead to the same few methods. Typing,
 * pasting, cutting and deleting go through ReplaceSelection, which applies the read-only flag, the
 * case rule and the length limit, while SetText and SetCharCase write the text directly. Change
 * then repaints and calls OnChange, after the new state is in place.
 */
#include "platform/controls/edit.h"

#include "platform/graphics/clipboard.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// A single-line edit takes pasted text up to its first line break.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// The clipboard's text, empty when it holds none or another owner has it open.
std::string ClipboardText(const void* owner) {
  TClipboard& clipboard = TClipboard::Instance();
  // Only a successful Open is paired with Close; a clipboard held by another owner reads as empty.
  if (!clipboard.Open(owner)) return {};
  std::string text = clipboard.HasFormat(owner, TClipboardFormat::cfText) ? clipboard.GetText(owner) : "";
  clipboard.Close(owner);
  return text;
}

}  // namespace

TCustomEdit::TCustomEdit() {
  SetColor(clWindow);
  SetTabStop(true);
  SetCursor(crIBeam);
  SetControlStyle(ControlStyle() & ~csCaptureMouse);
}

void TCustomEdit::SetText(const std::string& text) {
  // Neither the read-only flag nor the length limit applies to text set by code. OnChange is
  // called even when the text is the same.
  text_ = Cased(text);
  anchor_ = caret_ = 0;
  modified_ = false;
  Change();
}

void TCustomEdit::SetSelStart(int32_t start) {
  // Both indexes move together, so any selection collapses.
  anchor_ = caret_ = std::clamp<int32_t>(start, 0, int32_t(text_.size()));
  Invalidate();
}

void TCustomEdit::SetSelLength(int32_t length) {
  // The anchor goes to the selection's left end first, so the length counts from there. In a text
  // of 10 characters, start 4 and length 20 put the caret at 10.
  anchor_ = SelStart();
  caret_ = std::clamp<int32_t>(anchor_ + length, 0, int32_t(text_.size()));
  Invalidate();
}

// The message carries the address of a std::string, not of characters, and its handler reads it
// that way. The string has to live until Perform returns.
void TCustomEdit::SetSelText(const std::string& text) { Perform(EM_REPLACESEL, 0, reinterpret_cast<intptr_t>(&text)); }

void TCustomEdit::SelectAll() {
  anchor_ = 0;
  caret_ = int32_t(text_.size());
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
  charCase_ = charCase;
  // OnChange is called only if the new case really alters the text.
  if (std::string cased = Cased(text_); cased != text_) {
    text_ = cased;
    Change();
  }
}

std::string TCustomEdit::Cased(const std::string& text) const {
  switch (charCase_) {
    case TEditCharCase::ecUpperCase: return AnsiUpperCase(text);
    case TEditCharCase::ecLowerCase: return AnsiLowerCase(text);
    default: return text;
  }
}

void TCustomEdit::SetPasswordChar(char ch) {
  passwordChar_ = ch;
  Invalidate();
}

void TCustomEdit::MoveCaret(int32_t position, bool extend) {
  // Callers may pass positions just outside the text, such as caret_ - 1 at the start; they are
  // clamped here.
  caret_ = std::clamp<int32_t>(position, 0, int32_t(text_.size()));
  if (!extend) anchor_ = caret_;
  Invalidate();
}

bool TCustomEdit::ReplaceSelection(const std::string& text, bool byUser) {
  // The flag stops the user alone: EM_REPLACESEL passes byUser as false, so code can still write
  // into a read-only edit.
  if (readOnly_ && byUser) return false;
  std::string inserted = Cased(text);
  if (maxLength_ > 0) {
    // The selected text is about to go, so its length counts as free. With a limit of 10, 8
    // characters and 3 of them selected, there is room for 5. A limit of 0 means none, and text
    // already over the limit leaves no room.
    int32_t room = std::max(maxLength_ - (int32_t(text_.size()) - SelLength()), 0);
    if (int32_t(inserted.size()) > room) inserted.resize(size_t(room));
  }
  // With nothing to insert or remove, the modified flag stays as it was and OnChange isn't called.
  if (inserted.empty() && SelLength() == 0) return false;
  int32_t start = SelStart();
  text_.replace(size_t(start), size_t(SelLength()), inserted);
  // The caret ends after the inserted text with nothing selected.
  anchor_ = caret_ = start + int32_t(inserted.size());
  modified_ = true;
  Change();
  return true;
}

void TCustomEdit::Change() {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomEdit::PasteText(const std::string& text) { ReplaceSelection(FirstLine(text)); }

void TCustomEdit::Copy() {
  // Leaves the clipboard as it is when nothing is selected, and keeps the text behind a password
  // character from being copied out.
  if (SelLength() == 0 || passwordChar_) return;
  TClipboard& clipboard = TClipboard::Instance();
  if (!clipboard.Open(this)) return;
  clipboard.Clear(this);
  clipboard.SetText(this, SelText());
  clipboard.Close(this);
}

void TCustomEdit::SetMargins(uintptr_t which, intptr_t margins) {
  // The low 16 bits hold the left margin and the next 16 the right: 0x00050003 means 3 and 5. A
  // side not named in which keeps its margin.
  if (which & EC_LEFTMARGIN) leftMargin_ = int16_t(margins & 0xFFFF);
  if (which & EC_RIGHTMARGIN) rightMargin_ = int16_t((margins >> 16) & 0xFFFF);
  Invalidate();
}

void TCustomEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PASTE: return PasteText(ClipboardText(this));
    case WM_COPY: return Copy();
    case WM_CUT:
      // Copy does nothing for a password edit, so going on would delete the text without having
      // saved it.
      if (readOnly_ || passwordChar_) return;
      Copy();
      ReplaceSelection("");
      return;
    case WM_CLEAR:
      ReplaceSelection("");
      return;
    // The second value is the end of the selection, not its length: 3 characters from 2 give 2 and
    // 5.
    case EM_GETSEL: message.Result = MakeLParam(SelStart(), SelStart() + SelLength()); return;
    case EM_SETSEL:
      // The anchor is stored as given and clamped only after MoveCaret, which leaves it alone when
      // extending. A negative end means the end of the text, so 0 and -1 select everything.
      anchor_ = int32_t(intptr_t(message.WParam));
      MoveCaret(message.LParam < 0 ? int32_t(text_.size()) : int32_t(message.LParam), true);
      anchor_ = std::clamp<int32_t>(anchor_, 0, int32_t(text_.size()));
      return;
    case EM_REPLACESEL: ReplaceSelection(*reinterpret_cast<const std::string*>(message.LParam), false); return;
    case EM_GETMODIFY: message.Result = modified_; return;
    case EM_SETMODIFY: modified_ = message.WParam != 0; return;
    case EM_SETREADONLY: readOnly_ = message.WParam != 0; return;
    case EM_SETMARGINS: return SetMargins(message.WParam, message.LParam);
    case EM_GETMARGINS: message.Result = MakeLParam(leftMargin_, rightMargin_); return;
    // Asks for arrows and characters, which a dialog would otherwise take for moving between its
    // controls.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    default: break;
  }
  TCustomControl::WndProc(message);
}

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  bool extend = shift & ssShift;
  bool ctrl = shift & ssCtrl;
  switch (key) {
    // Without Shift, an arrow first collapses a selection to its end on that side: for 2 to 5,
    // Left goes to 2 and Right to 5.
    case VK_LEFT: MoveCaret(!extend && SelLength() ? SelStart() : caret_ - 1, extend); break;
    case VK_RIGHT: MoveCaret(!extend && SelLength() ? SelStart() + SelLength() : caret_ + 1, extend); break;
    case VK_HOME: MoveCaret(0, extend); break;
    case VK_END: MoveCaret(int32_t(text_.size()), extend); break;
    case VK_DELETE:
      if (extend) return CutToClipboard();
      // Delete without a selection selects the next character and removes it. At the end of the
      // text the caret can't move, so nothing happens.
      if (SelLength() == 0) MoveCaret(caret_ + 1, true);
      ReplaceSelection("");
      break;
    case VK_INSERT:
      if (extend) PasteFromClipboard();
      else if (ctrl) CopyToClipboard();
      break;
    // Letter keys arrive as upper-case codes whether or not Shift is down.
    case 'A': if (ctrl) SelectAll(); break;
    case 'C': if (ctrl) CopyToClipboard(); break;
    case 'V': if (ctrl) PasteFromClipboard(); break;
    case 'X': if (ctrl) CutToClipboard(); break;
    default: return;
  }
}

void TCustomEdit::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  if (key == char(VK_BACK)) {
    // Backspace selects the character before the caret for removal. In a read-only edit that would
    // only leave a stray selection, hence the check.
    if (SelLength() == 0 && !readOnly_) MoveCaret(caret_ - 1, true);
    ReplaceSelection("");
  } else if (uint8_t(key) >= 32) {
    // Codes below 32, such as those Ctrl with a letter produces, never get here, so shortcuts
    // don't insert text.
    ReplaceSelection(std::string(1, key));
  }
}

void TCustomEdit::DoEnter() {
  // Selected before the base runs, so that anything it calls sees the selection and may change it.
  if (autoSelect_) SelectAll();
  TCustomControl::DoEnter();
  Invalidate();
}

void TCustomEdit::DoExit() {
  TCustomControl::DoExit();
  // The caret and the highlight are painted only with the focus, so losing it needs a repaint.
  Invalidate();
}

void TCustomEdit::PaintBackground(TCanvas& canvas) {
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(ClientRect());
}

void TCustomEdit::Paint() {
  TCanvas& canvas = Canvas();
  TRect client = ClientRect();
  PaintBackground(canvas);
  const int32_t inset = BorderInset();
  TRect area{client.Left + inset + leftMargin_, client.Top + inset, client.Right - inset - rightMargin_,
             client.Bottom - inset};
  canvas.Brush.Style = TBrushStyle::bsClear;
  // The selection and caret indexes, which count in text_, are used on this string below, so it
  // must have one character for each in text_.
  std::string shown = Shown();
  // The one line stands in the middle of the area, as the edits of forms show it.
  area.Top += std::max(0, (area.Height() - canvas.TextHeight("Wg")) / 2);
  canvas.TextRect(area, area.Left, area.Top, shown);
  if (!Focused()) return;
  int32_t selLeft = area.Left + canvas.TextWidth(shown.substr(0, size_t(SelStart())));
  if (SelLength() > 0) {
    // The selected part is drawn a second time over the plain text, starting at the width of what
    // stands before it.
    std::string selected = shown.substr(size_t(SelStart()), size_t(SelLength()));
    canvas.Brush = {clHighlight, TBrushStyle::bsSolid};
    TCanvasFont font = canvas.Font;
    canvas.Font.Color = clHighlightText;
    canvas.TextRect(area, selLeft, area.Top, selected);
    // Put back before the caret is drawn, as the caret takes its color from the font.
    canvas.Font = font;
  }
  int32_t caretX = area.Left + canvas.TextWidth(shown.substr(0, size_t(caret_)));
  canvas.Pen.Color = canvas.Font.Color;
  canvas.MoveTo(caretX, area.Top);
  canvas.LineTo(caretX, area.Top + canvas.TextHeight("Wg"));
}

}  // namespace kuv
