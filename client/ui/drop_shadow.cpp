/*
 * Places a layered popup beside an anchor, paints shadow, callout and content into one ARGB
 * picture, and fades that picture in. Popup() recreates the window, lets Prepare() work out the
 * placement, renders, and starts a window timer; each tick then goes through FadeStep() to
 * Render() with a higher alpha. The picture is a cache: a new placement, colour or size drops it,
 * and Render() rebuilds it when it is absent. A ready flag holds rendering back until the
 * placement is complete, and again once CloseUp() begins.
 */
#include "client/ui/drop_shadow.h"

#include <chrono>
#include <cmath>
#include <string>

#include "client/ui/draw_helpers.h"
#include "client/ui/paint_control_to.h"
#include "client/ui/round_rect_path.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/monitors.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/defs/debug_output.h"

namespace kuv {

namespace {

constexpr uintptr_t kFadeTimer = 1;
// Each layer is inset one pixel more than the last, so the innermost (i = 10) starts exactly
// kShadowMargin inside the shadow's edge.
constexpr int kShadowLayers = 11;
constexpr int kShadowRadius = 30;
constexpr int kArrowKeepStart = 25;  // from the monitor's left or top edge
constexpr int kArrowKeepEnd = 20;    // from its right or bottom edge

bool Sideways(TShadowSide side) { return side == TShadowSide::right || side == TShadowSide::left; }

// The callout's outline in window coordinates: the rectangle inside the
// shadow margins with corners of radius 1, shortened by the arrow's size on
// the side facing the anchor, where the arrow's tip reaches the margin.
TPath CalloutPath(int width, int height, TShadowSide side, int arrow) {
  constexpr int a = TDropShadow::kArrowSize, m = TDropShadow::kShadowMargin;
  double l = m, t = m, r = width - m - 1, b = height - m - 1;
  switch (side) {
    case TShadowSide::below: t += a; break;
    case TShadowSide::right: l += a; break;
    case TShadowSide::left: r -= a; break;
    case TShadowSide::above: b -= a; break;
  }
  TPath path;
  // The outline runs clockwise from the top left, so an arrow's points follow the direction of
  // travel: left to right on the top edge, right to left on the bottom. For side below and arrow
  // 112 they are (97, 25), (112, 10) and (127, 25).
  path.MoveTo(l + 1, t);
  if (side == TShadowSide::below) path.LineTo(arrow - a, t).LineTo(arrow, t - a).LineTo(arrow + a, t);
  path.LineTo(r - 1, t).Arc(r - 1, t + 1, 1, 90, -90);
  if (side == TShadowSide::left) path.LineTo(r, arrow - a).LineTo(r + a, arrow).LineTo(r, arrow + a);
  path.LineTo(r, b - 1).Arc(r - 1, b - 1, 1, 0, -90);
  if (side == TShadowSide::above) path.LineTo(arrow + a, b).LineTo(arrow, b + a).LineTo(arrow - a, b);
  path.LineTo(l + 1, b).Arc(l + 1, b - 1, 1, -90, -90);
  if (side == TShadowSide::right) path.LineTo(l, arrow + a).LineTo(l - a, arrow).LineTo(l, arrow - a);
  path.LineTo(l, t + 1).Arc(l + 1, t + 1, 1, 180, -90);
  return path.Close();
}

}  // namespace

TShadowPlacement PlaceDropShadow(const TRect& anchor, int bodyWidth, int bodyHeight, int innerMargin) {
  constexpr int margin = TDropShadow::kShadowMargin, arrowSize = TDropShadow::kArrowSize;
  std::vector<TMonitor> monitors = Monitors();
  const TMonitor* monitor = MonitorFromRect(monitors, anchor);
  const TRect m = monitor ? monitor->BoundsRect : TRect{};

  TShadowPlacement p;
  // The first side with room wins, and above is the untested fallback. For anchor {100, 700, 200,
  // 720}, a 200 x 100 body and a 1280 x 800 monitor, 720 + 100 is not below 800 but 200 + 200 is
  // below 1280, so it goes right.
  if (anchor.Bottom + bodyHeight < m.Bottom) p.Side = TShadowSide::below;
  else if (anchor.Right + bodyWidth < m.Right) p.Side = TShadowSide::right;
  else if (bodyWidth < anchor.Left) p.Side = TShadowSide::left;
  else p.Side = TShadowSide::above;
  bool sideways = Sideways(p.Side);
  int width = bodyWidth + 2 * margin + 2 * innerMargin + (sideways ? arrowSize : 0);
  int height = bodyHeight + 2 * margin + 2 * innerMargin + (sideways ? 0 : arrowSize);

  int left, top;
  if (!sideways) {
    // The upper limit is applied last and wins when the limits cross, a case std::clamp does not
    // allow: against the zero rectangle they are 25 and -20, and the arrow becomes -20.
    p.Arrow = std::min(std::max((anchor.Left + anchor.Right) / 2, m.Left + kArrowKeepStart), m.Right - kArrowKeepEnd);
    // The window overlaps the anchor by the margin because the arrow's tip lies that far inside
    // it: for an anchor bottom of 120 the window starts at 110 and the tip is at 120.
    top = p.Side == TShadowSide::below ? anchor.Bottom - margin : anchor.Top - height + margin;
    left = std::min(std::max(p.Arrow - width / 2 + 3, m.Left - margin + 3), m.Right - width);
  } else {
    p.Arrow = std::min(std::max((anchor.Top + anchor.Bottom) / 2, m.Top + kArrowKeepStart), m.Bottom - kArrowKeepEnd);
    top = std::min(std::max(p.Arrow - height / 2 + 3, m.Top - margin), m.Bottom - height + margin);
    left = p.Side == TShadowSide::right ? anchor.Right - margin : anchor.Left - width + margin;
  }
  p.Window = {left, top, left + width, top + height};
  p.Body = TRect{0, 0, bodyWidth, bodyHeight}.Offset(
      left + margin + innerMargin + (p.Side == TShadowSide::right ? arrowSize : 0),
      top + margin + innerMargin + (p.Side == TShadowSide::below ? arrowSize : 0));
  return p;
}

TDropShadow::TDropShadow() {
  TCustomControl::SetColor(DarkenColor(clWhite, 5));
  SetVisible(false);
  // Click-through: hits fall to the windows below.
  SetExStyle(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
}

TDropShadow::~TDropShadow() {
  if (form_) form_->RemoveFreeNotification(this);
}

void TDropShadow::SetColor(TColor color) {
  TCustomControl::SetColor(color);
  picture_.reset();
}

void TDropShadow::SetForm(TCustomForm* form) {
  if (form_) form_->RemoveFreeNotification(this);
  form_ = form;
  if (!form_) return;
  form_->FreeNotification(this);
  // The size is copied once, so SetWidth() or SetHeight() called later overrides it. A null form
  // has returned above and leaves the last size in place.
  bodyWidth_ = form_->Width();
  bodyHeight_ = form_->Height();
}

void TDropShadow::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == form_) form_ = nullptr;
}

void TDropShadow::Popup() {
  DestroyHandle();
  alpha_ = kFirstAlpha;
  Prepare();
  SetWindowOwner(*this, ParentWindow());
  // Set only now, because Prepare() moves the window and BoundsChanged() must not render before
  // that is finished. Rendering precedes showing, so the window first appears with its starting
  // alpha.
  ready_ = true;
  Render();
  SetTimer(Handle(), kFadeTimer, kFadeInterval);
  ShowTopLevelWindow(*this, false);
}

// Only the handle is stored and it is resolved at each call, so no pointer to the control can go
// stale.
TWinControl* TDropShadow::ParentWindow() const { return parentWindow_ ? FindControl(parentWindow_) : nullptr; }

void TDropShadow::CloseUp() {
  // Cleared first, so that nothing triggered by hiding the window renders again. The hosted form
  // is not hidden here.
  ready_ = false;
  if (!HandleAllocated()) return;
  HideTopLevelWindow(*this);
  DestroyHandle();
}

void TDropShadow::Prepare() {
  HandleNeeded();
  ready_ = false;
  TShadowPlacement placement = PlaceDropShadow(anchor_, bodyWidth_, bodyHeight_, innerMargin_);
  side_ = placement.Side;
  arrow_ = placement.Arrow;
  body_ = placement.Body;
  SetBounds(placement.Window.Left, placement.Window.Top, placement.Window.Width(), placement.Window.Height());
  PlaceForm();
  // Needed even if the size is unchanged, since the side or the arrow may differ; BoundsChanged()
  // drops the picture only for a new size.
  picture_.reset();
}

void TDropShadow::PlaceForm() {
  if (form_) form_->SetBounds(body_.Left, body_.Top, body_.Width(), body_.Height());
}

void TDropShadow::BoundsChanged() {
  TCustomControl::BoundsChanged();
  if (picture_ && (picture_->Width() != Width() || picture_->Height() != Height())) picture_.reset();
  if (!ready_ || !Visible()) return;
  Render();
  PlaceForm();
}

void TDropShadow::Render() {
  if (!ready_ || !HandleAllocated()) return;
  auto started = std::chrono::steady_clock::now();
  if (!picture_) {
    picture_ = std::make_shared<TCairoDC>(Width(), Height(), true);
    DrawPicture(*picture_);
  }
  // The cap also keeps the cast in range: the last step reaches alpha 280, which would wrap to 24
  // as a uint8_t.
  UpdateLayeredWindow(*this, picture_, uint8_t(std::min(opacity_, alpha_)));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  OutputDebugString("TDropShadow render: " + std::to_string(took.count()) + " ms");
}

void TDropShadow::DrawPicture(TCairoDC& picture) {
  const TRect body = body_.Offset(-Left(), -Top());
  // Half the two shadow margins plus the inner margin.
  const int grow = kShadowMargin + innerMargin_;
  const TRect shadow{body.Left - grow, body.Top - grow, body.Right + grow, body.Bottom + grow};
  // Layers growing darker towards the body; the round-rectangle box holds width and height.
  for (int i = 0; i < kShadowLayers; ++i)
    FillRoundRectPath(picture, {clBlack, uint8_t(i / 2)},
                      {shadow.Left + i, shadow.Top + i, shadow.Width() - 2 * i, shadow.Height() - 2 * i},
                      kShadowRadius - i);

  // The arrow is a screen coordinate, y for the right and left sides and x otherwise: 150 in a
  // window starting at 38 gives 112.
  const int arrow = arrow_ - (Sideways(side_) ? Top() : Left());
  TPath callout = CalloutPath(Width(), Height(), side_, arrow);
  TColor color = ColorToRGB(Color());
  picture.FillPath(callout, {color, 255});
  picture.StrokePath(callout, DarkenColor(color, 10), 200, 1);

  picture.SaveDC();
  if (form_) {
    // The origin moves to the form's place within the window, which relies on Prepare() having
    // placed the form already.
    picture.State().Origin.X += form_->Left() - Left();
    picture.State().Origin.Y += form_->Top() - Top();
    PaintControlTo(*form_, picture, true, false);
  } else {
    picture.State().Origin.X += body.Left;
    picture.State().Origin.Y += body.Top;
    PaintOnCanvas(*this, Canvas(), picture, [this] { Paint(); });
  }
  picture.RestoreDC();
}

void TDropShadow::FadeStep() {
  alpha_ += kAlphaStep;
  Render();
  if (alpha_ >= opacity_) {
    // Stopped before OnShown, as a handler may call CloseUp() and destroy the window that owns the
    // timer.
    KillTimer(Handle(), kFadeTimer);
    if (OnShown) OnShown(this);
    // Checked after the handler, which may have shown the form itself or freed it; Notification()
    // clears the pointer in that case.
    if (form_ && !form_->Visible()) {
      form_->HandleNeeded();
      ShowTopLevelWindow(*form_, false);
    }
  } else if (OnProgress) {
    // Alphas 130, 180 and 230 of 255 report 51, 71 and 90; the final step raises OnShown instead
    // of 100. An opacity of 0 ends at the first step, so it never divides here.
    OnProgress(this, int(std::lround(alpha_ * 100.0 / opacity_)));
  }
}

void TDropShadow::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCHITTEST: message.Result = HTTRANSPARENT; return;
    case WM_TIMER:
      if (message.WParam == kFadeTimer) return FadeStep();
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

}  // namespace kuv
