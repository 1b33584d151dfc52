#pragma once
// Scrolling windows: the content (the child controls) is larger than the
// client area and a scroll bar per axis tells how far it reaches (Range) and
// which part is shown (Position); scrolling moves the children the other
// way. Scroll requests arrive as WM_HSCROLL and WM_VSCROLL. Headless, the
// bars take no room of the client area.
#include "platform/controls/win_control.h"

namespace kuv {

enum class TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

struct TControlScrollBar {
  int32_t Range = 0;      // the content's extent, from the children
  int32_t Position = 0;   // the content offset shown at the client's edge
  int32_t Increment = 8;  // a line step
  bool Tracking = false;  // whether the content follows the thumb while it is dragged
};

class TScrollingWinControl : public TWinControl {
 public:
  TControlScrollBar& HorzScrollBar() { return bars_[0]; }
  TControlScrollBar& VertScrollBar() { return bars_[1]; }
  TControlScrollBar& ScrollBar(TScrollBarKind kind) { return bars_[static_cast<int>(kind)]; }
  // The range less the client's extent, at least 0.
  int32_t MaxPosition(TScrollBarKind kind);
  // Moves the view to position (kept within 0 and the largest position).
  void SetPosition(TScrollBarKind kind, int32_t position);
  // Scrolls as little as needed to show all of control (a descendant).
  void ScrollInView(TControl* control);
  // Brings a control into view, as when it takes the focus; only with AutoScroll.
  virtual void AutoScrollInView(TControl* control);
  // The content's extent from where the visible children reach.
  void UpdateRanges();

  bool AutoScroll = true;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TScrollingWinControl");
    TWinControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;

 private:
  void Scroll(TScrollBarKind kind, uint16_t code, int16_t thumb);
  int32_t ClientExtent(TScrollBarKind kind) { return kind == TScrollBarKind::sbHorizontal ? ClientRect().Width() : ClientRect().Height(); }

  TControlScrollBar bars_[2];
};

enum class TBorderStyle : uint8_t { bsNone, bsSingle };

class TScrollBox : public TScrollingWinControl {
 public:
  TScrollBox() { SetControlStyle(ControlStyle() | csAcceptsControls); }
  TBorderStyle BorderStyle = TBorderStyle::bsSingle;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TScrollBox");
    TScrollingWinControl::AddClassNames(names);
  }
};

}  // namespace kuv
