#pragma once
// TFlatDBLookupListBox: the rows of the list data set, one text (the shown
// list field) per row, with the row whose key is KeyValue highlighted.
// Clicking a row, or Up and Down, makes it current and chooses its key. The
// list has no border style: it paints a one-pixel frame (button shadow on a
// button-face parent, else and always over a painted background
// RGB(127, 157, 185)) and draws its rows 2 pixels inside it.
#include "client/frameeditors/db_lookup_control.h"

namespace kuv {

class TFlatDBLookupListBox : public TDBLookupControl {
 public:
  static constexpr TColor kFrameColor = RGB(127, 157, 185);

  TFlatDBLookupListBox() { SetRowCount(7); }

  // Rows shown; the height follows (rows x ItemHeight + 4).
  int32_t RowCount() { return ListLink().BufferCount(); }
  void SetRowCount(int32_t rows);
  int32_t ItemHeight() const;
  // The colour of the frame, as the parent asks.
  TColor FrameColor();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBLookupListBox");
    TDBLookupControl::AddClassNames(names);
  }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  void PaintRows(TCanvas& canvas, const TRect& inside);
  // The current row of the list data set becomes the choice.
  void SelectCurrent();
};

// The list that drops down from a lookup combo box: a list box without a
// parent, its bounds on the screen; it is shown without taking the focus.
class TFlatDBPopupDataList : public TFlatDBLookupListBox {
 public:
  TFlatDBPopupDataList();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBPopupDataList");
    TFlatDBLookupListBox::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
};

}  // namespace kuv
