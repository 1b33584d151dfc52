#pragma once
// A windowed control that paints through the thread's shared back buffer:
// the update rectangle is rendered into the buffer at its origin, then copied
// to its place in the window, so a partial repaint gives the pixels of a
// full one.
#include "client/ui/back_buffer.h"
#include "platform/controls/control_interfaces.h"
#include "platform/controls/win_control.h"

namespace kuv {

class TBufferedWinControl : public TWinControl {
 public:
  TBufferedWinControl();
  ~TBufferedWinControl() override;

  // Answers IControl with the control's own adapter.
  bool GetInterface(const TGUID& iid, void** obj) override;

  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }

  // The paint message: paints update (client coordinates) into the window's
  // context; through the buffer when double buffered and the desktop does
  // not compose, directly otherwise.
  void PaintMessage(TDeviceContext& window, const TRect& update);
  // Paints the client area in client coordinates.
  virtual void PaintWindow(TDeviceContext&) {}

  // Asks for a paint; PaintPending says whether one was asked since the last paint.
  virtual void Invalidate() { paintPending_ = true; }
  bool PaintPending() const { return paintPending_; }
  // The move message that a translucent parent passes on.
  void FollowMove() { Moved(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TBufferedWinControl");
    TWinControl::AddClassNames(names);
  }
  // Repaints when the control shows a background owner's picture.
  void Moved() override;

 private:
  IntfPtr<IControl> adapter_;
  TCairoDC* buffer_ = nullptr;
  bool doubleBuffered_ = true;
  bool paintPending_ = false;
};

}  // namespace kuv
