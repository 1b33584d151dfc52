/*
 * Turns window messages and method calls into a form's life: shown, activated, closed, freed. Show
 * and Hide go through the top-level window functions unless the form has a parent, when it is just
 * a child control made visible or not. WM_ACTIVATE saves the focused control in activeControl_ on
 * the way out, and Activated gives the focus back on the way in. Close can end in Release, which
 * only posts CM_RELEASE; the form deletes itself when that message arrives.
 */
#include "platform/controls/form.h"

#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/device_context.h"

namespace kuv {

TCustomForm::TCustomForm() {
  SetVisible(false);
  SetControlStyle(ControlStyle() | csDialogRoot);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // A subclass's part is already gone, so a WM_ACTIVATE sent from here runs TCustomForm's own
  // Deactivated, not an override.
  if (GetActiveWindow() == this) SetActiveWindow(nullptr);
}

void TCustomForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Perform(WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&caption_));
}

void TCustomForm::Show() {
  if (Parent()) {
    SetVisible(true);
  } else {
    HandleNeeded();
    ShowTopLevelWindow(*this, !(ExStyle() & WS_EX_NOACTIVATE));
  }
  if (OnShow) OnShow(this);
}

void TCustomForm::Hide() {
  if (Parent()) SetVisible(false);
  else HideTopLevelWindow(*this);
  if (OnHide) OnHide(this);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caHide || action == TCloseAction::caMinimize) Hide();
  else if (action == TCloseAction::caFree) Release();
}

// Posted, so that a handler such as OnClose can return before the form is freed.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

bool TCustomForm::Contains(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TWinControl* TCustomForm::ActiveControl() const {
  TWinControl* focused = FocusedControl();
  // The form itself having the focus does not count: the remembered control is answered then.
  if (active_ && focused != this && Contains(focused)) return focused;
  return activeControl_;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = control;
  if (control) control->FreeNotification(this);
  if (control && active_ && control->CanFocus()) control->SetFocus();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Keeps activeControl_ from pointing at a freed control; SetActiveControl asks for this notice.
  if (operation == TOperation::opRemove && component == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  SetWindowTopMost(*this, style == TFormStyle::fsStayOnTop);
}

void TCustomForm::Activated() {
  if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivated() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::PaintFrame(TDeviceContext& dc) {
  if (borderStyle_ == TFormBorderStyle::bsNone) return;
  dc.SaveDC();
  dc.State().Pen = {clBtnShadow, 1, TPenStyle::psSolid};
  // A clear brush, so the rectangle draws only its edge over the window.
  dc.State().Brush.Clear = true;
  dc.Rectangle({0, 0, Width(), Height()});
  dc.RestoreDC();
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ACTIVATE: {
      bool activating = message.WParam != WA_INACTIVE;
      TWinControl* focused = FocusedControl();
      bool leaving = !activating && focused != this && Contains(focused);
      // Done before active_ drops and Deactivated runs, so an OnDeactivate handler already finds
      // this control in ActiveControl.
      if (leaving) SetActiveControl(focused);
      active_ = activating;
      if (activating) Activated();
      else Deactivated();
      // Another window takes the user: the control with the focus keeps what
      // it holds, as it does when the focus leaves it (a cell's typed text).
      if (leaving) focused->Perform(CM_EXIT);
      return;
    }
    case WM_NCACTIVATE:
      captionActive_ = message.WParam != 0;
      message.Result = 1;
      return;
    case WM_CLOSE: return Close();
    // No member may be touched after this, so the case returns instead of reaching the inherited
    // WndProc.
    case CM_RELEASE: delete this; return;
    case WM_NCPAINT:
      if (message.WParam) PaintFrame(*reinterpret_cast<TDeviceContext*>(message.WParam));
      return;
    default: break;
  }
  TCustomControl::WndProc(message);
}

TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(control);
}

}  // namespace kuv
