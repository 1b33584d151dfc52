#pragma once
// TButtonInplaceEdit: a grid's in-place editor that may carry a button at
// its right edge (an ellipsis or a drop-down arrow): where the button is,
// whether a point is over it, and a press on it that is tracked, its pressed
// look following the mouse until the release; and the drop-down list it
// shows, which then takes the editor's keys and characters.
#include <cstdint>

#include "platform/controls/inplace_edit.h"

namespace kuv {

class TPopupListbox;

class TButtonInplaceEdit : public TInplaceEdit {
 public:
  using TInplaceEdit::TInplaceEdit;

  virtual int32_t ButtonWidth() const = 0;
  // The button's place in the editor's client area (empty without one).
  TRect ButtonRect() const;
  bool Pressed() const { return pressed_; }
  bool ListVisible() const { return shownList_ != nullptr; }

 protected:
  virtual bool HasButton() const = 0;
  bool OverButton(int32_t x, int32_t y) const;
  bool Tracking() const { return tracking_; }
  void StartTracking();
  // Ends the tracking: true when the release is over the pressed button.
  bool StopTracking(int32_t x, int32_t y);
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void ShowList(TPopupListbox& list);
  // Hides the shown list and releases the capture: the index chosen in it.
  int32_t HideList();

 private:
  bool pressed_ = false, tracking_ = false;
  TPopupListbox* shownList_ = nullptr;
};

}  // namespace kuv
