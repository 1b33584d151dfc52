/*
 * Holds one control and sizes itself to it. Free notifications link the two, so a control
 * destroyed first leaves a null pointer here, not a dangling one.
 */
#include "client/framecontrols/custom_editor_container.h"

#include <algorithm>

namespace kuv {

TCustomEditorContainter::~TCustomEditorContainter() { Destroying(); }

void TCustomEditorContainter::SetControl(TControl* control) {
  if (control_) control_->RemoveFreeNotification(this);
  control_ = control;
  if (!control_) return;
  control_->FreeNotification(this);
  if (minHeight_ == 0) minHeight_ = kDefaultMinHeight;
  // The control's height must be read before alClient resizes it: 120 with a minimum of 300 gives
  // 300, 500 gives 500.
  SetBounds(Left(), Top(), Width(), std::max(control_->Height(), minHeight_));
  control_->SetAlign(TAlign::alClient);
  control_->SetParent(this);
  control_->SetVisible(true);
}

void TCustomEditorContainter::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == control_) control_ = nullptr;
}

}  // namespace kuv
