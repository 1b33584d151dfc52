/*
 * Lays a picture of a control over that control and runs dots round a ring on top of it. The
 * constructor takes the picture and places the panel before giving it a parent; ParentChanged then
 * swaps the parent's OnResize for a handler of the panel's own, and Detach puts the old one back.
 * Each timer tick raises the counter and invalidates the ring alone, and Paint works out the dots
 * from that counter.
 */
#include "client/ui/status_panel.h"

#include <cmath>
#include <numbers>

#include "client/ui/link_button.h"
#include "client/ui/paint_control_to.h"
#include "platform/controls/message_queue.h"

namespace kuv {

namespace {

constexpr uintptr_t kStatusTimerId = 1;
constexpr int kDotInset = 5;
constexpr int kButtonGap = 5;

// Cubic ease in and out over one turn: t = 0 gives -90 (the top), 50 gives 90, 75 gives 247.5 and
// 100 gives 270, the top again, so the wrap from 99 to 0 shows no jump.
double StatusEase(double t) {
  double x = t / 50;
  return x < 1 ? -90 + 180 * x * x * x : -90 + 180 * ((x - 2) * (x - 2) * (x - 2) + 2);
}

}  // namespace

TStatusDot StatusPanelDot(int counter, int index) {
  int p = (counter - 2 * index * index) % 100;  // C++ keeps the left side's sign, as wanted
  // The radius shrinks from 5 at step 0 to 2 at step 50 and grows back. A negative step makes the
  // cube negative, so the dot is a little larger than 5: step -32 gives about 5.8.
  double q = p < 50 ? p : 100 - p;
  return {p, StatusEase(p), 5 - 3 * std::pow(q / 50, 3)};
}

TStatusPanel::TStatusPanel(TWinControl* owner, bool noSnapshot, bool light, bool animate, bool fitOwner,
                           bool showCancel)
    : owner_(owner),
      noSnapshot_(noSnapshot),
      light_(light),
      animate_(animate),
      fitOwner_(fitOwner),
      showCancel_(showCancel) {
  SetVisible(false);
  owner->FreeNotification(this);
  auto button = std::make_unique<TLinkButton>();
  button->SetBounds(0, 0, 60, 25);
  button->SetAutoSize(true);
  button->SetCaption("Cancelar");
  button->SetVisible(showCancel);
  button->OnClick = [this](TControl*) {
    if (OnCancel && showCancel_) OnCancel(this);
  };
  // The button must exist before the bounds are set below, since BoundsChanged calls PlaceButton,
  // which dereferences button_.
  button_ = Own(std::move(button));
  button_->SetParent(this);
  if (!noSnapshot) TakeSnapshot();
  if (fitOwner) FitToOwner();
  PlaceButton();
  SetParent(owner->Parent() ? owner->Parent() : owner);
  if (fitOwner) SetVisible(true);
}

TStatusPanel::~TStatusPanel() {
  Destroying();
  if (HandleAllocated()) KillTimer(Handle(), kStatusTimerId);
  // The handler left in the parent captures this, so it has to be taken out before the panel is
  // gone.
  Detach();
}

void TStatusPanel::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // A parent being destroyed is forgotten without giving its event back; a later Detach then
  // returns at once instead of writing to it.
  if (component == attachedTo_) attachedTo_ = nullptr;
  if (component == owner_) owner_ = nullptr;
}

void TStatusPanel::Detach() {
  if (!attachedTo_) return;
  attachedTo_->OnResize = std::move(keptResize_);
  keptResize_ = nullptr;
  attachedTo_->RemoveFreeNotification(this);
  attachedTo_ = nullptr;
}

void TStatusPanel::ParentChanged() {
  // Comes first so that the former parent gets its handler back before keptResize_ is overwritten
  // with the new parent's.
  Detach();
  TWinControl* parent = Parent();
  if (!parent) return;
  attachedTo_ = parent;
  parent->FreeNotification(this);
  keptResize_ = std::move(parent->OnResize);
  parent->OnResize = [this](TControl*) {
    if (fitOwner_ && Align() == TAlign::alNone) FitToOwner();
  };
}

void TStatusPanel::FitToOwner() {
  if (!owner_) return;
  // The constructor calls this while Parent() is still null; an owner without a parent will become
  // the parent itself, so the origin is (0, 0) then too.
  if (Parent() == owner_ || !owner_->Parent()) SetBounds(0, 0, owner_->Width(), owner_->Height());
  else SetBounds(owner_->Left(), owner_->Top(), owner_->Width(), owner_->Height());
}

void TStatusPanel::TakeSnapshot() {
  if (!owner_) return;
  snapshot_ = std::make_unique<TCairoDC>(owner_->Width(), owner_->Height());
  snapshot_->State().BkMode = TBkMode::bmTransparent;
  PaintControlTo(*owner_, *snapshot_, true, false);
  if (!light_) {
    TPath all;
    all.MoveTo(0, 0).LineTo(owner_->Width(), 0).LineTo(owner_->Width(), owner_->Height()).LineTo(0, owner_->Height());
    snapshot_->FillPath(all.Close(), {clBlack, 50});
  }
}

TRect TStatusPanel::RingRect() const {
  TRect client = ClientRect();
  int left = (client.Width() - kRingSize) / 2, top = (client.Height() - kRingSize) / 2;
  return {left, top, left + kRingSize, top + kRingSize};
}

void TStatusPanel::PlaceButton() {
  TRect ring = RingRect();
  button_->SetBounds((ClientRect().Width() - button_->Width()) / 2, ring.Bottom + kButtonGap, button_->Width(),
                     button_->Height());
}

void TStatusPanel::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // A mere move keeps the picture; a size that differs from it takes a new one.
  if (!noSnapshot_ && (!snapshot_ || snapshot_->Width() != Width() || snapshot_->Height() != Height()))
    TakeSnapshot();
  PlaceButton();
  Invalidate();
}

void TStatusPanel::DrawDots(TDeviceContext& dc, TPoint ringAt) {
  // The dots' centres run on a circle of radius (50 - 10) / 2 = 20, which leaves room for a dot of
  // radius 5 inside the ring square.
  const double radius = (kRingSize - 2 * kDotInset) / 2.0;
  const double cx = ringAt.X + kDotInset + radius, cy = ringAt.Y + kDotInset + radius;
  const TPathBrush brush{light_ ? kLightDotColor : clWhite, 200};
  for (int i = 0; i < kDotCount; ++i) {
    TStatusDot dot = StatusPanelDot(counter_, i);
    double a = dot.Angle * std::numbers::pi / 180;
    TPath circle;
    dc.FillPath(circle.Circle(cx + radius * std::cos(a), cy + radius * std::sin(a), dot.Radius), brush);
  }
}

void TStatusPanel::Paint() {
  TDeviceContext& dc = *Canvas().Handle();
  const TRect ring = RingRect();
  TRect area;
  // The clip is in device coordinates; taking off the origin makes it comparable with the ring,
  // which is in client coordinates.
  if (dc.State().Clipped) area = dc.State().Clip.Offset(-dc.State().Origin.X, -dc.State().Origin.Y);
  bool dotsDrawn = false;
  if (snapshot_) {
    TRect whole{0, 0, snapshot_->Width(), snapshot_->Height()};
    if (IsRectEmpty(area) || !animate_) {
      dc.CopyRect(*snapshot_, whole, {0, 0});
    } else if (area == ring) {
      // One copy of the composed ring, so a tick never shows the dots half drawn.
      if (!ringBuffer_) ringBuffer_ = std::make_unique<TCairoDC>(kRingSize, kRingSize);
      // The snapshot covers the whole buffer, so no dots of the previous tick remain in it.
      ringBuffer_->CopyRect(*snapshot_, ring, {0, 0});
      DrawDots(*ringBuffer_, {0, 0});
      dc.CopyRect(*ringBuffer_, {0, 0, kRingSize, kRingSize}, {ring.Left, ring.Top});
      dotsDrawn = true;
    } else {
      dc.CopyRect(*snapshot_, area, {area.Left, area.Top});
    }
  }
  if (animate_ && !dotsDrawn) DrawDots(dc, {ring.Left, ring.Top});
}

void TStatusPanel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CREATE:
      if (animate_) SetTimer(Handle(), kStatusTimerId, kTickMs);
      break;
    case WM_TIMER:
      if (message.WParam != kStatusTimerId) break;
      ++counter_;
      {
        TRect ring = RingRect();
        // No erase is asked for, as Paint copies the snapshot over the old dots.
        InvalidateRect(&ring, false);
      }
      return;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_PRINT:
    case WM_PRINTCLIENT: message.Result = 0; return;
    default: break;
  }
  TCustomControl::WndProc(message);
}

}  // namespace kuv
