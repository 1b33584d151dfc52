/*
 * Moves a real editor from one light control to the next. Activate first deactivates the process's
 * active control, then lends and binds the editor, names itself as the editor's frame parent and
 * tells the nearest site above it. The module's pointer and the control's own flag are set
 * together at the end, also for a control that has no editor.
 */
#include "client/framecontrols/frame_control.h"

#include "platform/data/field.h"

namespace kuv {

namespace {

TFrameControl* activeFrameControl = nullptr;

TFrameControlSite* FindFrameControlSite(TControl& control) {
  for (TWinControl* parent = control.Parent(); parent; parent = parent->Parent())
    if (auto* site = dynamic_cast<TFrameControlSite*>(parent)) return site;
  return nullptr;
}

}  // namespace

TFrameControl::TFrameControl() {
  // The press goes on to the editor, which then takes the mouse.
  SetControlStyle(ControlStyle() & ~csCaptureMouse);
  link_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
}

TFrameControl::~TFrameControl() {
  Destroying();
  // Virtual calls no longer reach derived classes here, so a class that lends an editor has to
  // deactivate in its own destructor.
  if (activeFrameControl == this) activeFrameControl = nullptr;
}

TFrameControl* TFrameControl::ActiveControl() { return activeFrameControl; }

void TFrameControl::Activate() {
  if (activeFrameControl) activeFrameControl->Deactivate();
  TWinControl* editor = GetEditor();
  if (editor) LendEditor(*editor);
  BindEditor();
  if (editor) {
    IFrameChildControl* child = nullptr;
    if (editor->GetInterface(IFrameChildControl::IID, reinterpret_cast<void**>(&child))) {
      child->SetFrameParent(this);
      child->Release();
    }
  }
  if (TFrameControlSite* site = FindFrameControlSite(*this)) site->SetActiveFrameControl(this);
  activeFrameControl = this;
  active_ = true;
}

void TFrameControl::LendEditor(TWinControl& editor) {
  editor.SetTabStop(tabStop_);
  editor.OnKeyDown = OnEditorKeyDown;
  editor.OnResize = OnEditorResize;
  editor.SetEnabled(Enabled());
  editor.SetBounds(Left(), Top(), Width(), Height());
  editor.SetVisible(true);
  // The parent comes last, so the editor enters the window with its bounds and handlers in place.
  editor.SetParent(Parent());
}

void TFrameControl::Deactivate() {
  if (TWinControl* editor = GetEditor()) {
    // The exit goes out before unbinding, while the editor is still tied to the old field it may
    // have to write to.
    editor->Perform(CM_EXIT);
    editor->SetParent(nullptr);
  }
  UnbindEditor();
  active_ = false;
  if (activeFrameControl == this) activeFrameControl = nullptr;
}

void TFrameControl::ActivateAndFocus() {
  Activate();
  if (TWinControl* editor = GetEditor(); editor && editor->CanFocus()) editor->SetFocus();
}

void TFrameControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  Activate();
  if (TWinControl* editor = GetEditor()) {
    TPoint at = editor->ScreenToClient(ClientToScreen({x, y}));
    editor->Perform(WM_LBUTTONDOWN, MouseKeysFromShift(shift) | MK_LBUTTON, MakeLParam(at.X, at.Y));
  }
}

void TFrameControl::BoundsChanged() {
  TGraphicControl::BoundsChanged();
  // An inactive control must not move the editor, which may be lying over another one.
  if (!active_) return;
  if (TWinControl* editor = GetEditor()) editor->SetBounds(Left(), Top(), Width(), Height());
}

void TFrameTextControl::SetText(const std::string& text) {
  text_ = text;
  Invalidate();
}

void TFrameTextControl::DataChange() { SetText(Field() ? Field()->DisplayText() : std::string()); }

}  // namespace kuv
