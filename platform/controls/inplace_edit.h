#pragma once
// TInplaceEdit: the one-line editor a grid shows over its current cell. It
// keeps a text with a selection; typed characters replace the selection,
// Backspace removes it or the character before the caret. Up, Down, Tab,
// Enter and Escape go to the grid.
#include <cstdint>
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

class TCustomGrid;

class TInplaceEdit : public TCustomControl {
 public:
  explicit TInplaceEdit(TCustomGrid& grid) : grid_(grid) {}

  TCustomGrid& Grid() const { return grid_; }
  const std::string& Text() const { return text_; }
  // Puts the caret after the text, nothing selected.
  void SetText(const std::string& text);
  int32_t SelStart() const { return selStart_; }
  int32_t SelLength() const { return selLength_; }
  void SelectAll();
  void SetSelection(int32_t start, int32_t length);
  // Characters beyond MaxLength are refused (0: no limit).
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t length) { maxLength_ = length; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // The text area inside the editor's client area.
  const TRect& EditRect() const { return editRect_; }
  void SetEditRect(const TRect& rect) { editRect_ = rect; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TInplaceEdit");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  // After the user changed the text: the grid's cell takes it.
  virtual void Changed();

 private:
  TCustomGrid& grid_;
  std::string text_;
  int32_t selStart_ = 0, selLength_ = 0, maxLength_ = 0;
  bool readOnly_ = false;
  TRect editRect_;
};

}  // namespace kuv
