/*
 * Carries one drag at a time from press to drop, talking to source and target through CM_DRAG
 * messages. BeginDrag arms it and captures the mouse, DragMove follows the pointer and starts the
 * drag proper past a threshold, and EndDrag offers the drop. Every ending goes through Finish.
 * Positions come in as the source's client coordinates and pass through screen coordinates to
 * reach the target's.
 */
#include "client/ui/drag_manager.h"

#include <cstdlib>

#include "platform/controls/input_events.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

// The receiver writes its answers, such as Accept or Images, into the caller's record, which is
// valid during this call only.
intptr_t SendDrag(TControl& control, TDragRec& rec) {
  return control.Perform(CM_DRAG, 0, reinterpret_cast<intptr_t>(&rec));
}

}  // namespace

TDragFloatingWindow::TDragFloatingWindow() {
  SetVisible(false);
  // The picture follows the pointer, so the mouse has to pass through it to the window beneath,
  // and showing it must not take the activation.
  SetExStyle(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
}

void TDragFloatingWindow::ApplyAlpha() {
  // Without a handle there is nothing to set yet; WM_CREATE does it then.
  if (HandleAllocated()) SetLayeredWindowAlpha(*this, kAlpha);
  Invalidate();
}

void TDragFloatingWindow::SetImages(TCustomImageList* images) {
  images_ = images;
  ApplyAlpha();
}

void TDragFloatingWindow::SetImageIndex(int index) {
  imageIndex_ = index;
  ApplyAlpha();
}

void TDragFloatingWindow::WndProc(TMessage& message) {
  if (message.Msg == WM_CREATE) SetLayeredWindowAlpha(*this, kAlpha);
  if (message.Msg != WM_ERASEBKGND) return TCustomControl::WndProc(message);
  auto& dc = *reinterpret_cast<TDeviceContext*>(message.WParam);
  if (images_) images_->Draw(dc, 0, 0, imageIndex_);
  // Result 1 reports the background as erased, so nothing is filled over the picture.
  message.Result = 1;
}

TDragManager::~TDragManager() { Finish(); }

void TDragManager::BeginDrag(TControl* source, const TRect& itemRect, int32_t x, int32_t y) {
  source_ = source;
  itemRect_ = itemRect;
  startPoint_ = {x, y};
  target_ = nullptr;
  dragging_ = false;
  SetCaptureControl(source);
  armed_ = true;
}

TControl* TDragManager::FindTarget(TControl* source, int32_t x, int32_t y) const {
  TPoint screen = source->ClientToScreen({x, y});
  TWinControl* window = WindowFromPoint(screen);
  if (!window) return nullptr;
  TPoint local = window->ScreenToClient(screen);
  TControl* found = ControlAtPos(*window, local);
  return found && found->Enabled() ? found : nullptr;
}

bool TDragManager::DragOver(TControl* target, TDragState state, int32_t x, int32_t y) {
  TDragRec rec;
  rec.State = state;
  rec.Pos = target->ScreenToClient(source_->ClientToScreen({x, y}));
  rec.Source = source_;
  SendDrag(*target, rec);
  return rec.Accept;
}

void TDragManager::DragMove(TControl* source, int32_t x, int32_t y) {
  // Moves count only while the armed source still holds the mouse capture.
  if (!armed_ || source != source_ || GetCaptureControl() != source) return;
  TControl* target = FindTarget(source, x, y);
  if (target != target_) {
    // The old target hears of the leave before the new one hears of the enter.
    if (target_) DragOver(target_, TDragState::dsDragLeave, x, y);
    target_ = target;
    if (target_) DragOver(target_, TDragState::dsDragEnter, x, y);
  }
  if (target_) DragOver(target_, TDragState::dsDragMove, x, y);
  const int threshold = Screen().DragThreshold;
  // The distance must exceed the threshold: with 5, a press at x 10 starts dragging at 16, not at
  // 15.
  if (!dragging_ && (std::abs(x - startPoint_.X) > threshold || std::abs(y - startPoint_.Y) > threshold))
    StartDrag();
  if (dragging_) MoveFloatingWindow(x, y);
}

void TDragManager::StartDrag() {
  TDragRec rec;
  rec.Message = TDragMessage::dmStartDrag;
  rec.Source = source_;
  SendDrag(*source_, rec);
  images_ = std::move(rec.Images);
  dragging_ = true;
}

void TDragManager::MoveFloatingWindow(int32_t x, int32_t y) {
  if (!floating_) {
    floating_ = std::make_unique<TDragFloatingWindow>();
    floating_->SetImages(images_.get());
    floating_->SetImageIndex(0);
  }
  // Keeps the grip on the item: left edge 10, pressed at 14, pointer now at 50 gives 10 + 50 - 14
  // = 46, again 4 pixels left of the pointer.
  TPoint at = source_->ClientToScreen({itemRect_.Left + x - startPoint_.X, itemRect_.Top + y - startPoint_.Y});
  floating_->SetBounds(at.X, at.Y, itemRect_.Width(), itemRect_.Height());
  floating_->HandleNeeded();
  ShowTopLevelWindow(*floating_, false);
}

void TDragManager::EndDrag(TControl* source, int32_t x, int32_t y) {
  if (floating_) {
    // Hidden first, so the picture is gone while the target handles the drop.
    HideTopLevelWindow(*floating_);
    floating_->SetImages(nullptr);
  }
  if (armed_ && source == source_ && dragging_ && target_) {
    // Asks once more at the release point; a refusal skips the drop, but the leave follows either
    // way.
    if (DragOver(target_, TDragState::dsDragMove, x, y)) {
      TDragRec rec;
      rec.Message = TDragMessage::dmDragDrop;
      rec.Pos = target_->ScreenToClient(source_->ClientToScreen({x, y}));
      rec.Source = source_;
      SendDrag(*target_, rec);
    }
    DragOver(target_, TDragState::dsDragLeave, x, y);
  }
  Finish();
}

void TDragManager::CancelDrag() { Finish(); }

void TDragManager::Finish() {
  armed_ = false;
  dragging_ = false;
  target_ = nullptr;
  // Capture that has since gone to another control is left alone.
  if (source_ && GetCaptureControl() == source_) SetCaptureControl(nullptr);
  source_ = nullptr;
  // The floating window points to the images, so it goes first.
  floating_.reset();
  images_.reset();
}

}  // namespace kuv
