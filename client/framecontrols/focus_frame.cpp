/*
 * Keeps a painted outline behind one windowed control: SetFrame takes over that control's parent
 * and enlarged bounds, and the free notification it registers leads back through Notification to
 * SetFrame(nullptr), so the pointer is dropped when the control goes.
 */
#include "client/framecontrols/focus_frame.h"

#include "client/ui/paint_manager.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

TFocusFrame::~TFocusFrame() { Destroying(); }

void TFocusFrame::SetFrame(TWinControl* frame) {
  if (frame_) frame_->RemoveFreeNotification(this);
  frame_ = frame;
  if (!frame_) {
    SetVisible(false);
    SetParent(nullptr);
    return;
  }
  frame_->FreeNotification(this);
  SetParent(frame_->Parent());
  // A frame at 20, 30 sized 100 by 50 gives 18, 28 and 104 by 54.
  SetBounds(frame_->Left() - kOutset, frame_->Top() - kOutset, frame_->Width() + 2 * kOutset,
            frame_->Height() + 2 * kOutset);
  SendToBack();
  SetVisible(true);
}

void TFocusFrame::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == frame_) SetFrame(nullptr);
}

void TFocusFrame::Paint() {
  TGraphicControl::Paint();
  IntfPtr<IPainter> painter = PaintManager().GetControlPainter(this);
  if (!painter) return;
  IntfPtr<IControl> adapter(new TControlAdapter(this));
  painter->Paint(adapter.get(), Canvas().Handle(), nullptr, ClientRect(), "client");
}

}  // namespace kuv
