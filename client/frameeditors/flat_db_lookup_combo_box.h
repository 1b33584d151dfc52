#pragma once
// TFlatDBLookupComboBox: the lookup combo box of method frames, painted
// flat. It shows the list field of the list row whose key is the bound
// field's value, and drops down a TFlatDBPopupDataList of the list's rows.
// Typing a letter opens a borderless edit over the text area (3 pixels in,
// the button left out); every change of its text over a method-view list
// restarts a 100 ms timer that filters the list with the text (FilterList)
// and drops it down, so that a burst of keys filters once. While the list
// is open, typed keys search it; Enter accepts, Escape closes.
#include <functional>
#include <memory>
#include <string>

#include "client/frameeditors/flat_db_lookup_list_box.h"
#include "client/ui/flat_edit.h"

namespace kuv {

enum class TDropDownAlign : uint8_t { daLeft, daRight, daCenter };

class TFlatDBLookupComboBox : public TDBLookupControl {
 public:
  static constexpr uintptr_t kFilterTimerId = 1;
  static constexpr uint32_t kFilterDelay = 100;  // milliseconds after the last change

  using TFilterEvent = std::function<void(TFlatDBLookupComboBox& sender, const std::string& text)>;

  TFlatDBLookupComboBox();
  ~TFlatDBLookupComboBox() override;

  // The shown list field of the row whose key is KeyValue (empty when none).
  std::string DisplayText();

  int32_t DropDownRows() const { return dropDownRows_; }
  void SetDropDownRows(int32_t rows) { dropDownRows_ = rows; }
  int32_t DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int32_t width) { dropDownWidth_ = width; }
  TDropDownAlign DropDownAlign() const { return dropDownAlign_; }
  void SetDropDownAlign(TDropDownAlign align) { dropDownAlign_ = align; }
  // Right-to-left text swaps the left and right alignments of the list.
  void SetRightToLeft(bool on) { rightToLeft_ = on; }
  bool ListVisible() const { return listVisible_; }
  int32_t ButtonWidth() const { return buttonWidth_; }
  // The text drawn in place of the value while searching.
  const std::string& SearchText() const { return searchText_; }
  TFlatDBPopupDataList& List() { return *list_; }
  TFlatEdit& InlineEdit() { return *edit_; }

  // With OnFilter set, hands it the text; otherwise filters the list data
  // set on the shown list field containing the text (ignoring case), or
  // stops filtering when the text is empty.
  void FilterList(const std::string& text);
  void DropDown();
  void CloseUp(bool accept);

  TFilterEvent OnFilter;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnExit;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBLookupComboBox");
    TDBLookupControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void BoundsChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override;
  void DoExit() override;
  // The value's text goes into the inline edit unless the user is typing there.
  void KeyValueChanged() override;

 private:
  bool ListOverMethodView() const;
  void ShowInlineEdit();
  void InlineEditChanged();
  void InlineEditExit();
  void FilterTimer();
  void ClearMethodViewFilter();
  void SearchKey(char key);
  void StepList(int32_t distance);
  TRect ButtonRect() const { return {Width() - buttonWidth_, 0, Width(), Height()}; }
  bool OverButton(int32_t x, int32_t y) const;
  void PlaceList();

  std::unique_ptr<TFlatDBPopupDataList> list_;
  TFlatEdit* edit_;
  TWndMethod editWndProc_;  // the edit's own message procedure
  int32_t dropDownRows_;
  int32_t dropDownWidth_ = 0;
  TDropDownAlign dropDownAlign_ = TDropDownAlign::daLeft;
  bool rightToLeft_ = false;
  bool listVisible_ = false;
  int32_t buttonWidth_;
  bool buttonPressed_ = false;
  // Set while filtering or copying the value into the edit: the edit's
  // changes then restart nothing.
  bool feedback_ = false;
  std::string searchText_;
};

// The quoted literal of a typed search text: in double quotes, or in single
// quotes when it holds a double quote; a text holding both kinds is cut at
// its first double quote (the expression language has no escape).
std::string QuoteSearchText(const std::string& text);

// The rows a drop-down list shows by default: half the screen's height in
// lines of 1.2 times the frame's text height.
int32_t DefaultDropDownRows();

}  // namespace kuv
