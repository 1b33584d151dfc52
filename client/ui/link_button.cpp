/*
 * Turns a one-link bar into a button. A mouse click, an accelerator or a dialog key ends in the
 * link's Click, whose handler runs LinkClicked. The bar classes are registered here so that forms
 * can create them by name.
 */
#include "client/ui/link_button.h"

#include "platform/controls/form.h"
#include "platform/controls/persistent_classes.h"

namespace kuv {

namespace {

// Forms stream their bars and buttons by class name.
const bool linkClassesRegistered = [] {
  RegisterClass("TLinkList", [] { return std::make_unique<TLinkList>(); });
  RegisterClass("TLinkButton", [] { return std::make_unique<TLinkButton>(); });
  return true;
}();

}  // namespace

TLinkButton::TLinkButton() {
  link_ = Links().Add();
  link_->OnClick = [this](TLink*) { LinkClicked(); };
}

void TLinkButton::LinkClicked() {
  if (OnClick) OnClick(this);
  // Read after OnClick, so a handler can still change the result; 0 leaves the form's own
  // untouched.
  if (modalResult_ == 0) return;
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
}

void TLinkButton::WndProc(TMessage& message) {
  // A zero LParam means no shift keys are held.
  if (message.Msg == CM_DIALOGKEY && TShiftState(message.LParam) == 0 &&
      ((message.WParam == VK_RETURN && (default_ || Focused())) || (message.WParam == VK_ESCAPE && cancel_))) {
    if (CanFocus()) SetFocus();
    link_->Click();
    message.Result = 1;
    return;
  }
  TCustomLinkList::WndProc(message);
}

void TLinkButton::BoundsChanged() {
  TCustomLinkList::BoundsChanged();
  if (LinksHeight() != Height()) SetLinksHeight(Height());
}

}  // namespace kuv
