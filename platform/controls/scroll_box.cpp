#include "platform/controls/scroll_box.h"

#include <algorithm>

namespace kuv {

int32_t TScrollingWinControl::MaxPosition(TScrollBarKind kind) {
  return std::max(0, ScrollBar(kind).Range - ClientExtent(kind));
}

void TScrollingWinControl::SetPosition(TScrollBarKind kind, int32_t position) {
  TControlScrollBar& bar = ScrollBar(kind);
  position = std::clamp(position, 0, MaxPosition(kind));
  const int32_t delta = bar.Position - position;
  if (delta == 0) return;
  bar.Position = position;
  const bool horizontal = kind == TScrollBarKind::sbHorizontal;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + (horizontal ? delta : 0), c->Top() + (horizontal ? 0 : delta), c->Width(), c->Height());
  }
  Invalidate();
}

void TScrollingWinControl::UpdateRanges() {
  int32_t right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->BoundsRect().Right);
    bottom = std::max(bottom, c->BoundsRect().Bottom);
  }
  HorzScrollBar().Range = right + HorzScrollBar().Position;
  VertScrollBar().Range = bottom + VertScrollBar().Position;
}

void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control) return;
  TRect r = control->BoundsRect();
  for (TWinControl* p = control->Parent(); p && p != this; p = p->Parent()) r = r.Offset(p->Left(), p->Top());
  UpdateRanges();
  const TRect client = ClientRect();
  if (r.Left < 0) SetPosition(TScrollBarKind::sbHorizontal, HorzScrollBar().Position + r.Left);
  else if (r.Right > client.Right) SetPosition(TScrollBarKind::sbHorizontal, HorzScrollBar().Position + r.Right - client.Right);
  if (r.Top < 0) SetPosition(TScrollBarKind::sbVertical, VertScrollBar().Position + r.Top);
  else if (r.Bottom > client.Bottom) SetPosition(TScrollBarKind::sbVertical, VertScrollBar().Position + r.Bottom - client.Bottom);
}

void TScrollingWinControl::AutoScrollInView(TControl* control) {
  if (AutoScroll) ScrollInView(control);
}

void TScrollingWinControl::Scroll(TScrollBarKind kind, uint16_t code, int16_t thumb) {
  UpdateRanges();
  const TControlScrollBar& bar = ScrollBar(kind);
  switch (code) {
    case SB_LINEUP: return SetPosition(kind, bar.Position - bar.Increment);
    case SB_LINEDOWN: return SetPosition(kind, bar.Position + bar.Increment);
    case SB_PAGEUP: return SetPosition(kind, bar.Position - ClientExtent(kind));
    case SB_PAGEDOWN: return SetPosition(kind, bar.Position + ClientExtent(kind));
    case SB_THUMBPOSITION: return SetPosition(kind, thumb);
    case SB_THUMBTRACK:
      if (bar.Tracking) SetPosition(kind, thumb);
      return;
    case SB_TOP: return SetPosition(kind, 0);
    case SB_BOTTOM: return SetPosition(kind, MaxPosition(kind));
    default: return;
  }
}

void TScrollingWinControl::WndProc(TMessage& message) {
  if (message.Msg != WM_HSCROLL && message.Msg != WM_VSCROLL) return TWinControl::WndProc(message);
  Scroll(message.Msg == WM_HSCROLL ? TScrollBarKind::sbHorizontal : TScrollBarKind::sbVertical,
         uint16_t(message.WParam & 0xFFFF), int16_t(uint16_t((message.WParam >> 16) & 0xFFFF)));
}

void TScrollingWinControl::BoundsChanged() {
  TWinControl::BoundsChanged();
  UpdateRanges();
}

}  // namespace kuv
