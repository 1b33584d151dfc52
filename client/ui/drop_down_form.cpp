/*
 * Opens a form as a drop-down beside an anchor, fades it in along with its shadow, and closes it
 * when the user presses elsewhere or its owner loses activation. Popup records the parent and
 * hooks the owner window, then the shadow's callbacks show the form and install the message hook.
 * Hiding the form leads through WndProc to EndDropDown, which undoes all of this. A process-wide
 * list of open drop-downs lets a new one close others of the same parent.
 */
#include "client/ui/drop_down_form.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "client/ui/non_activate_form_hook.h"
#include "platform/controls/application.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/core/exception.h"

namespace kuv {

namespace {

// The drop-downs open in the process, in the order they opened.
std::vector<TDropDownForm*>& OpenDropDowns() {
  // Holds plain pointers. Popup adds a form, and EndDropDown, which the destructor also calls,
  // removes it, so no destroyed form stays listed.
  static std::vector<TDropDownForm*> open;
  return open;
}

TWinControl& TopLevelOf(TWinControl& control) {
  TWinControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return *top;
}

// The walk begins at the parent, so a window does not count as being inside itself.
bool IsInside(const TControl& control, const TWinControl& window) {
  for (const TControl* c = control.Parent(); c; c = c->Parent())
    if (c == &window) return true;
  return false;
}

}  // namespace

TDropDownForm::TDropDownForm() : shadow_(Own(std::make_unique<TDropShadow>())) {
  shadow_->SetForm(this);
  shadow_->OnShown = [this](TControl*) { ShadowShown(); };
  shadow_->OnProgress = [this](TControl*, int percent) { ShadowProgress(percent); };
  SetFormStyle(TFormStyle::fsStayOnTop);
  // Refusing activation is left to the answers to mouse activation and to
  // showing without activation: the platform's no-activate style would also
  // refuse the activation asked for by code.
  SetExStyle(ExStyle() | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
}

TDropDownForm::~TDropDownForm() {
  // Comes first because EndDropDown reads csDestroying and then leaves capture and activation as
  // they are.
  Destroying();
  shadow_->CloseUp();
  EndDropDown();
}

void TDropDownForm::PopupAt(TCustomForm* parentForm, int x, int y, int width, int height, bool modal,
                            bool noActivation) {
  Popup(parentForm, {x, y, x + 2, y + 2}, width, height, modal, noActivation);
}

void TDropDownForm::Popup(TCustomForm* parentForm, const TRect& anchor, int width, int height, bool modal,
                          bool noActivation) {
  if (dropped_) return;
  if (!parentForm) throw Exception("DropDownForm must have a parent form.");
  noActivation_ = noActivation;
  parentForm_ = parentForm;
  // Set before the shadow gets its size, so that a BoundsChanged during the opening does not write
  // the form's old size over it.
  dropping_ = true;
  deactivationMarker_ = false;

  TWinControl& owner = TopLevelOf(*parentForm);
  // Kept as a handle and looked up again on each use, so no pointer to the owner is held while the
  // drop-down is open.
  ownerWindow_ = owner.Handle();
  NonActivateFormHook().Hook(owner);
  // A negative width or height keeps the size the shadow already has.
  if (width >= 0) shadow_->SetWidth(width);
  if (height >= 0) shadow_->SetHeight(height);
  parentForm->FreeNotification(this);
  shadow_->SetAnchorRect(anchor);

  // A copy, because closing a drop-down erases it from the list. One opened from inside another
  // has that other as its parent form and so does not close it.
  std::vector<TDropDownForm*> open = OpenDropDowns();
  for (TDropDownForm* other : open)
    if (other != this && other->parentForm_ == parentForm) other->Close();
  OpenDropDowns().push_back(this);

  if (OnShow) OnShow(this);
  shadow_->Popup();
  dropped_ = true;
  if (!modal) return;
  // The loop runs until EndDropDown clears dropped_. If it is cancelled from elsewhere, the form
  // may still be open and is closed here.
  TModalLoopState end =
      RunModalLoop([this] { return dropped_ ? TModalLoopState::mlRunning : TModalLoopState::mlAccepted; });
  if (end == TModalLoopState::mlCancelled && dropped_) Close();
}

void TDropDownForm::ShadowProgress(int percent) {
  // Set before the window is first shown, so that it does not flash up opaque. 50 percent is
  // 127.5, rounded to 128.
  SetLayeredWindowAlpha(*this, uint8_t(std::lround(percent / 100.0 * 255)));
  if (Visible()) return;
  HandleNeeded();
  ShowTopLevelWindow(*this, false);
}

void TDropDownForm::ShadowShown() {
  SetLayeredWindowAlpha(*this, 255);
  // Arrives in Activate with LParam 0, which no owner's handle equals, so the activation is passed
  // on to the owner.
  if (!noActivation_) Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  if (!messageHook_) messageHook_ = SetGetMessageHook([this](TMsg& msg) { MessageHook(msg); });
  dropping_ = false;
  DropDownShown();
}

// May run more than once for one drop-down, for example on hiding and again in the destructor: the
// fields are emptied as they are read, and without a parent form the rest is skipped.
void TDropDownForm::EndDropDown() {
  std::erase(OpenDropDowns(), this);
  dropped_ = dropping_ = false;
  if (messageHook_) UnhookGetMessageHook(std::exchange(messageHook_, 0));
  TCustomForm* parent = std::exchange(parentForm_, nullptr);
  if (!parent) return;
  if (!(ComponentState() & csDestroying) && !(parent->ComponentState() & csDestroying) && parent->Visible()) {
    SetCaptureControl(nullptr);
    if (!noActivation_) {
      // Looked up while ownerWindow_ is still set; the unhooking below clears it.
      TWinControl* owner = OwnerWindow();
      (owner && owner != parent ? owner : parent)->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    }
  }
  NonActivateFormHook().Unhook(std::exchange(ownerWindow_, 0));
  parent->RemoveFreeNotification(this);
}

void TDropDownForm::OwnerDeactivated(TWinControl& owner) {
  for (TDropDownForm* form : OpenDropDowns()) {
    if (!form->parentForm_ || !IsInside(*form->parentForm_, owner)) continue;
    // The first deactivation just sets the marker and the second closes the form; Popup clears the
    // marker again. The return matters too, since Close changes the list being walked.
    if (form->deactivationMarker_) form->Close();
    else form->deactivationMarker_ = true;
    return;
  }
}

void TDropDownForm::MessageHook(TMsg& msg) {
  bool nonClientPress = msg.Message >= WM_NCLBUTTONDOWN && msg.Message <= WM_NCMBUTTONDBLCLK;
  // The range takes in double clicks, the wheel and the releases of the other buttons. The left
  // release is left out, so letting go of that button does not close the form.
  bool clientPress = msg.Message >= WM_LBUTTONDOWN && msg.Message <= WM_MOUSEWHEEL && msg.Message != WM_LBUTTONUP;
  if (nonClientPress || clientPress) {
    if (!KeepsOpen(FindControl(msg.Window))) Close();
  } else if (msg.Message == WM_KEYDOWN && msg.WParam == VK_ESCAPE && GetActiveWindow() == this) {
    Close();
    // Turned into an empty message, so that the key that closed the drop-down does nothing
    // further. Mouse presses are passed on unchanged.
    msg.Message = WM_NULL;
  } else if (msg.Message == CM_DEACTIVATE) {
    Close();
  }
}

bool TDropDownForm::KeepsOpen(TWinControl* window) {
  if (!window) return true;
  TWinControl& top = TopLevelOf(*window);
  if (&top == this) return true;
  TWinControl* owner = OwnerWindow();
  std::vector<TWinControl*> windows = TopLevelWindows();
  auto ownerAt = std::find(windows.begin(), windows.end(), owner);
  auto topAt = std::find(windows.begin(), windows.end(), &top);
  // Later in the list means higher on the screen. Windows above the owner, such as a nested
  // drop-down, keep this one open; a press on the owner or below it does not.
  return ownerAt != windows.end() && topAt != windows.end() && topAt > ownerAt;
}

TWinControl* TDropDownForm::OwnerWindow() const { return ownerWindow_ ? FindControl(ownerWindow_) : nullptr; }

void TDropDownForm::Activate(TMessage& message) {
  bool active = message.WParam != WA_INACTIVE;
  TWinControl* owner = OwnerWindow();
  // The owner's caption follows the drop-down's.
  if (owner) owner->Perform(WM_NCACTIVATE, active ? 1 : 0, 0);
  TForm::WndProc(message);
  if (!active) return;
  if (!Visible()) {
    std::vector<TWinControl*> windows = TopLevelWindows();
    TWinControl* chosen = nullptr;
    // Goes from the top window down to the first enabled one that is not topmost; failing that,
    // the highest enabled topmost window is taken.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (*it == this || !(*it)->Enabled()) continue;
      if (!((*it)->ExStyle() & WS_EX_TOPMOST)) {
        chosen = *it;
        break;
      }
      if (!chosen) chosen = *it;
    }
    if (chosen) SetActiveWindow(chosen);
  } else if (owner && owner->Handle() != HWND(message.LParam)) {
    // LParam names the window that lost activation. If that was the owner, the drop-down stays
    // active; otherwise the owner is made active.
    SetActiveWindow(owner);
  }
}

void TDropDownForm::MouseActivate(TMessage& message) {
  message.Result = MA_NOACTIVATE;
  BringWindowToTop(*this);
  TWinControl* owner = OwnerWindow();
  // A drop-down opened from another drop-down leaves activation where it is.
  if (GetActiveWindow() != this && !dynamic_cast<TDropDownForm*>(parentForm_) && owner) SetActiveWindow(owner);
}

void TDropDownForm::BoundsChanged() {
  TForm::BoundsChanged();
  // Until it drops down, the body takes the form's size.
  if (dropped_ || dropping_) return;
  shadow_->SetWidth(Width());
  shadow_->SetHeight(Height());
}

void TDropDownForm::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation != TOperation::opRemove || component != parentForm_) return;
  if (Visible() && !(ComponentState() & csDestroying)) Close();
  // Close normally has ended the drop-down by now through the visibility message; this covers a
  // form that was hidden or is being destroyed.
  if (parentForm_ == component) EndDropDown();
}

void TDropDownForm::WndProc(TMessage& message) {
  // Placed inside another control, the form handles these messages like any ordinary form.
  if (!Parent()) {
    switch (message.Msg) {
      case WM_MOUSEACTIVATE: return MouseActivate(message);
      case WM_ACTIVATE: return Activate(message);
      case CM_VISIBLECHANGED:
        if (message.WParam == 0) {
          // Reached however the form gets hidden, so closing it needs no cleanup of its own
          // elsewhere.
          shadow_->CloseUp();
          EndDropDown();
        }
        break;
      default: break;
    }
  }
  TForm::WndProc(message);
}

}  // namespace kuv
