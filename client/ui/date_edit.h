#pragma once
// TDateEdit: a date entry field painted like a combo box. The user types
// digits (completed and formatted on leaving, day, month and year in that
// order) or opens the popup calendar from the button. Data-aware
// descendants hook into typing, entering, leaving, changes and the date
// taken from the calendar.
#include <string>

#include "platform/controls/edit.h"
#include "platform/values/date_time.h"

namespace kuv {

// The display format of a short date format: each run of D, M or Y (either
// case) becomes "dd", "mm" or "yyyy"; any other character is kept once.
std::string DateEditFormat(const std::string& shortDateFormat);

// A typed date completed: separators removed, then one digit gets a "0" in
// front, two digits get today's "mmyyyy", four get today's "yyyy"; the
// result is characters 1-2, the separator, 3-4, the separator, 5-8.
std::string CompleteDateText(const std::string& text, char separator, TDateTime today);

class TDateEdit : public TCustomEdit {
 public:
  TDateEdit();

  const std::string& EditFormat() const { return editFormat_; }
  int ButtonWidth() const { return buttonWidth_; }
  bool ButtonPressed() const { return buttonPressed_; }

  // Today when the text is empty or does not parse.
  TDateTime GetDate();
  // The text in EditFormat, without separators while focused (only with a parent).
  void SetDate(TDateTime date);
  // Opens the popup calendar under the edit, right-aligned.
  void DropDown();

  TNotifyEvent OnDateSelected;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDateEdit");
    TCustomEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  void Change() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  // The combo box's background stands under the text.
  void PaintBackground(TCanvas&) override {}

  // Hooks of data-aware descendants, empty here; a key set to 0 is consumed.
  virtual void KeyPressHook(char&) {}
  virtual void KeyDownHook(uint16_t&, TShiftState) {}
  virtual void EnterHook() {}
  virtual void ExitHook() {}
  virtual void ChangeHook() {}
  // The calendar's date becomes the text; then OnDateSelected.
  virtual void DateSelected(TDateTime date);

  // While the text is rewritten on entering and leaving.
  bool Reformatting() const { return reformatting_; }
  // The text completed as on leaving.
  std::string CompletedText() const;
  // Rewrites the text under the reformatting guard.
  void Reformat(const std::string& text);
  bool OnButton(int32_t x) const { return x >= Width() - buttonWidth_; }
  char DateSeparator() const { return separator_; }

 private:
  void PaintMessage(TMessage& message);
  void PaintBuffered();
  void PaintCopy(TDeviceContext& dc);
  TRect ButtonRect() const { return {Width() - buttonWidth_, 0, Width(), Height()}; }

  std::string editFormat_;
  char separator_;
  int buttonWidth_;
  bool buttonPressed_ = false;
  bool bufferingText_ = false;  // the edit draws its text into PaintBuffered's bitmap
  bool reformatting_ = false;
};

}  // namespace kuv
