/*
 * Draws the drag window off screen and hands each finished picture to the layered window. A
 * changed caption, a set image, new bounds and the window's creation all lead to Render, which
 * makes a fresh picture, lets DrawPicture fill it and passes it to UpdateLayeredWindow. Until the
 * window has a handle the setters only store their values; the render after WM_CREATE then uses
 * them.
 */
#include "reports/model/tree_dock_feedback.h"

#include "client/ui/draw_helpers.h"
#include "client/ui/round_rect_path.h"
#include "platform/controls/messages.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv::Reports {
namespace {

constexpr TColor kAqua = RGB(0, 255, 255);
constexpr uint8_t kFillAlpha = 128;
constexpr uint8_t kPenAlpha = 200;
constexpr double kPenWidth = 2;

}  // namespace

TTreeDockFeedBack::TTreeDockFeedBack() {
  SetVisible(false);
  // Clicks pass through to the windows below.
  SetExStyle(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT);
}

void TTreeDockFeedBack::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Render();
}

void TTreeDockFeedBack::SetImages(TCustomImageList* images, int index) {
  // The pointer is used again at every later render, so the list must live as long as it is set
  // here.
  images_ = images;
  imageIndex_ = index;
  Render();
}

std::shared_ptr<TDeviceContext> TTreeDockFeedBack::Picture() { return LayeredWindowPicture(*this); }

void TTreeDockFeedBack::BoundsChanged() {
  TCustomControl::BoundsChanged();
  Render();
}

void TTreeDockFeedBack::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCHITTEST: message.Result = HTTRANSPARENT; return;
    default: break;
  }
  TCustomControl::WndProc(message);
  // Waits until the base class has handled the creation message.
  if (message.Msg == WM_CREATE) Render();
}

void TTreeDockFeedBack::Render() {
  if (!HandleAllocated() || Width() <= 0 || Height() <= 0) return;
  auto picture = std::make_shared<TCairoDC>(Width(), Height(), true);
  DrawPicture(*picture);
  UpdateLayeredWindow(*this, picture, kOpacity);
}

void TTreeDockFeedBack::DrawPicture(TDeviceContext& dc) {
  const int w = Width();
  const int h = Height();
  if (w <= 0 || h <= 0) return;
  TPathBrush brush{LightenColor(kAqua, 90), kFillAlpha, true, LightenColor(kAqua, 50), kFillAlpha};
  // The gradient runs corner to corner: for a 120 by 44 window, from 0,0 to 118,42.
  brush.X2 = w - 2;
  brush.Y2 = h - 2;
  // The box holds left, top, width and height.
  const TRect box{0, 0, w - 1, h - 1};
  FillRoundRectPath(dc, brush, box, kCornerRadius);
  DrawRoundRectPath(dc, kAqua, kPenAlpha, kPenWidth, box, kCornerRadius);
  dc.State().Font = Font();
  dc.State().TextColor = ColorToRGB(Font().Color);
  dc.State().BkMode = TBkMode::bmTransparent;
  // A text 78 wide in a window of 120 starts at (120 - 78) / 2 = 21; one wider than the window
  // starts left of its edge.
  dc.TextOut((w - dc.TextExtent(caption_).X) / 2, kTextTop, caption_);
  if (images_ && imageIndex_ >= 0) images_->Draw(dc, (w - images_->Width()) / 2, kImageTop, imageIndex_);
}

}  // namespace kuv::Reports
