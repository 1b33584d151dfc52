#pragma once
// A windowed control that paints through the thread's shared back buffer:
// the update rectangle is rendered into the buffer at its origin, then copied
// to its place in the window, so a partial repaint gives the pixels of a
// full one. It never erases its background (the paint covers it).
#include "client/ui/back_buffer.h"
#include "platform/controls/control_interfaces.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TBufferedWinControl : public TCustomControl {
 public:
  TBufferedWinControl();
  ~TBufferedWinControl() override;

  // Answers IControl with the control's own adapter.
  bool GetInterface(const TGUID& iid, void** obj) override;

  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TBufferedWinControl");
    TCustomControl::AddClassNames(names);
  }
  // The paint message: without a context in it, through the buffer when
  // double buffered and the desktop does not compose, directly otherwise;
  // a given context is painted directly. Erasing is answered 1 undone.
  void WndProc(TMessage& message) override;
  // Repaints at once.
  void BoundsChanged() override;
  // Repaints when the control shows a background owner's picture.
  void Moved() override;

 private:
  IntfPtr<IControl> adapter_;
  TCairoDC* buffer_ = nullptr;
  bool doubleBuffered_ = true;
};

}  // namespace kuv
