#pragma once
// TCustomEdit: the platform's single-line edit control. It holds a text with
// a selection between an anchor and the caret; typed characters and pasted
// text replace the selection, Backspace and Delete remove it or the
// character beside the caret, arrows, Home and End move the caret (Shift
// extends the selection). Every change by the user or by code fires Change
// (OnChange); user changes also set the modified flag, which a new text
// clears. Text is drawn between the left and right margins; the selection
// is highlighted and the caret drawn while the edit has the focus.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

// Edit messages with the platform's numbers.
constexpr uint32_t EM_GETSEL = 0x00B0;      // answers MAKELONG(start, end)
constexpr uint32_t EM_SETSEL = 0x00B1;      // WParam: anchor, LParam: caret (-1: the end)
constexpr uint32_t EM_GETMODIFY = 0x00B8;
constexpr uint32_t EM_SETMODIFY = 0x00B9;   // WParam: the flag
constexpr uint32_t EM_REPLACESEL = 0x00C2;  // LParam: the new text as const std::string*
constexpr uint32_t EM_SETREADONLY = 0x00CF; // WParam: the flag
constexpr uint32_t EM_SETMARGINS = 0x00D3;  // WParam: EC_ flags, LParam: MAKELONG(left, right)
constexpr uint32_t EM_GETMARGINS = 0x00D4;  // answers MAKELONG(left, right)
constexpr uintptr_t EC_LEFTMARGIN = 1;
constexpr uintptr_t EC_RIGHTMARGIN = 2;
constexpr uint32_t WM_CLEAR = 0x0303;

enum class TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TCustomControl {
 public:
  TCustomEdit();

  const std::string& Text() const { return text_; }
  // Replaces the whole text (cased by CharCase): the caret goes to the start,
  // the modified flag is cleared and Change fires.
  void SetText(const std::string& text);

  int32_t SelStart() const { return std::min(anchor_, caret_); }
  int32_t SelLength() const { return std::abs(caret_ - anchor_); }
  // Puts the caret at start (clamped to the text), nothing selected.
  void SetSelStart(int32_t start);
  // Selects length characters from SelStart (clamped to the text).
  void SetSelLength(int32_t length);
  std::string SelText() const { return text_.substr(size_t(SelStart()), size_t(SelLength())); }
  // Replaces the selection with text (cased, cut to MaxLength), also in a
  // read-only edit: the caret goes after it, the edit is modified and Change fires.
  void SetSelText(const std::string& text);
  void SelectAll();
  // The caret's position: the end of the selection that moves.
  int32_t CaretPos() const { return caret_; }

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // The user cannot make the text longer than this (0: no limit).
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t length) { maxLength_ = std::max(length, 0); }
  // Case of the text the edit takes in, Windows-1252 letters included.
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase);
  // Selects all of the text when the edit takes the focus.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
  // Shown in place of every character of the text (0: the text itself);
  // such an edit neither copies nor cuts.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char ch);
  int32_t LeftMargin() const { return leftMargin_; }
  int32_t RightMargin() const { return rightMargin_; }

  // WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR through the process clipboard.
  void CutToClipboard() { Perform(WM_CUT); }
  void CopyToClipboard() { Perform(WM_COPY); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  void ClearSelection() { Perform(WM_CLEAR); }

  TNotifyEvent OnChange;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomEdit");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoEnter() override;
  void DoExit() override;
  // After every change of the text; fires OnChange.
  virtual void Change();
  // WM_PASTE with the clipboard's text: its first line replaces the
  // selection as typed text would, unless the edit is read-only.
  virtual void PasteText(const std::string& text);
  // Fills the client area in the edit's colour before the text is drawn.
  virtual void PaintBackground(TCanvas& canvas);
  // The width of a border the edit paints over its client area: the text
  // and the caret stay inside it (none here).
  virtual int32_t BorderInset() const { return 0; }

 private:
  // Puts the caret at position; with extend the anchor stays.
  void MoveCaret(int32_t position, bool extend);
  // Replaces the selection (refused to the user in a read-only edit);
  // answers whether it did.
  bool ReplaceSelection(const std::string& text, bool byUser = true);
  std::string Cased(const std::string& text) const;
  // The text as drawn.
  std::string Shown() const { return passwordChar_ ? std::string(text_.size(), passwordChar_) : text_; }
  void Copy();
  void SetMargins(uintptr_t which, intptr_t margins);

  std::string text_;
  int32_t anchor_ = 0, caret_ = 0;
  bool modified_ = false;
  bool readOnly_ = false;
  bool autoSelect_ = true;
  int32_t maxLength_ = 0;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  int32_t leftMargin_ = 1, rightMargin_ = 1;
  char passwordChar_ = 0;
};

class TEdit : public TCustomEdit {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TEdit");
    TCustomEdit::AddClassNames(names);
  }
};

}  // namespace kuv
