/*
 * Supplies a background picture to the control itself and to the children above it, either
 * rendered anew or copied from a cache. Requests arrive at CopyBackground, which renders directly
 * when no cache applies and otherwise lets UpdateCache refresh the bitmap if it is dirty.
 * Descendants draw in PaintBackground, where the render canvas is valid only during the call.
 */
#include "client/ui/background.h"

#include "client/ui/parent_background.h"
#include "platform/graphics/screen.h"

namespace kuv {

bool TBackground::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IBackgroundOwner>()) {
    // With a reference, as every query answers: a descendant that counts
    // its references (a drill dashboard) is freed by the caller's release.
    *obj = static_cast<IBackgroundOwner*>(this);
    AddRef();
    return true;
  }
  return TBufferedWinControl::GetInterface(iid, obj);
}

TPoint TBackground::RenderSize() const {
  // Each side falls back separately: a render size of 300 x 0 on a control of 200 x 50 gives 300 x
  // 50.
  return {renderWidth_ > 0 ? renderWidth_ : Width(), renderHeight_ > 0 ? renderHeight_ : Height()};
}

void TBackground::RenderBackground(TDeviceContext& dc, int, int) {
  struct TDetach {
    TCanvas& Canvas;
    ~TDetach() { Canvas.SetHandle(nullptr); }
  } detach{renderCanvas_};
  renderCanvas_.SetHandle(&dc);
  PaintBackground();
}

bool TBackground::UsesCache() { return !Screen().DesktopComposition && (renderWidth_ > 0 || renderHeight_ > 0); }

void TBackground::SetRenderSize(int width, int height) {
  renderWidth_ = width;
  renderHeight_ = height;
  dirty_ = true;
}

void TBackground::UpdateCache(bool force) {
  if (!UsesCache()) return;
  TPoint size = RenderSize();
  // The bitmap is replaced only when too small in some direction; a new one is blank, so it must
  // be rendered before use.
  if (!cache_ || cache_->Width() < size.X || cache_->Height() < size.Y) {
    cache_ = std::make_unique<TCairoDC>(size.X, size.Y);
    dirty_ = true;
  }
  if (!force && !dirty_) return;
  RenderBackground(*cache_, size.X, size.Y);
  // Cleared only after rendering succeeds, so an exception leaves the picture due for another
  // attempt.
  dirty_ = false;
}

void TBackground::CopyBackground(TDeviceContext* dc, const TRect& rect) {
  if (!UsesCache()) {
    TPoint size = RenderSize();
    return RenderBackground(*dc, size.X, size.Y);
  }
  UpdateCache(false);
  dc->CopyRect(*cache_, rect, {0, 0});
}

void TBackground::Invalidate() {
  // With a cache, invalidating only repaints from the stored picture; a changed picture needs
  // UpdateCache(true) or SetRenderSize.
  if (!UsesCache()) dirty_ = true;
  TBufferedWinControl::Invalidate();
}

void TBackground::PaintWindow(TDeviceContext& dc) { CopyBackground(&dc, ClientRect()); }

void TBackground::WndProc(TMessage& message) {
  if (message.Msg != WM_PAINT) return TBufferedWinControl::WndProc(message);
  TControlState before = ControlState();
  // The flag is set just for the paint message, and the earlier state returns on both the normal
  // and the exception path.
  SetControlState(before | csCustomPaint);
  try {
    TBufferedWinControl::WndProc(message);
  } catch (...) {
    SetControlState(before);
    throw;
  }
  SetControlState(before);
}

void TBackground::BoundsChanged() {
  TPoint size{Width(), Height()};
  if (size == lastSize_) return;  // a size message that changes nothing
  lastSize_ = size;
  if (!UsesCache()) dirty_ = true;
  // Comes before the inherited call, which repaints at once and would otherwise copy the old
  // picture.
  if (rerenderOnSize_) UpdateCache(true);
  TBufferedWinControl::BoundsChanged();
}

void TBackground::Moved() {
  TBufferedWinControl::Moved();
  if (!IsTranslucent()) return;
  if (HasBackgroundOwner(this)) {
    // Forced, because the picture may include what lies below, and that differs at the new
    // position even though nothing marked it dirty.
    UpdateCache(true);
    Invalidate();
  }
  ForwardMoveToChildren(*this);
}

}  // namespace kuv
