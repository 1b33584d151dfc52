#pragma once
// TdmScrollBox: a scroll box that paints through the shared back buffer and
// shows the picture of the background owner above it. The content follows
// the thumb while it is dragged; every scroll step repaints once, with
// window updates locked meanwhile, so translucent children never show a
// half-moved state.
#include "client/ui/back_buffer.h"
#include "platform/controls/scroll_box.h"

namespace kuv {

class TdmScrollBox : public TScrollBox {
 public:
  TdmScrollBox();
  ~TdmScrollBox() override;

  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
  // Whether this window or one above it composes (WS_EX_COMPOSITED); found
  // when the window is made and whenever the parent changes.
  bool InCompositedWindow() const { return inCompositedWindow_; }

  // Under a translucent background owner, scrolls with updates locked and
  // repaints all at once when the view moved.
  void AutoScrollInView(TControl* control) override;

  // After every horizontal or vertical scroll step.
  TNotifyEvent OnScroll;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmScrollBox");
    TScrollBox::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  // The background owner's picture; the control's colour without one.
  void PaintWindow(TDeviceContext& dc) override;
  void BoundsChanged() override;
  void Moved() override;
  void ParentChanged() override;

 private:
  void ScrollStep(TMessage& message);
  void FindCompositedWindow();

  TCairoDC* buffer_ = nullptr;
  bool doubleBuffered_ = true;
  bool inCompositedWindow_ = false;
};

}  // namespace kuv
