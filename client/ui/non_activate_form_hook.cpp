/*
 * Swaps a window's procedure for one that filters WM_NCACTIVATE, and puts the saved one back after
 * the last use. Records are keyed by window handle and counted, so Hook and Unhook calls must pair
 * up.
 */
#include "client/ui/non_activate_form_hook.h"

#include "client/ui/drop_down_form.h"
#include "platform/controls/message_queue.h"

namespace kuv {

TNonActivateFormHook& NonActivateFormHook() {
  static TNonActivateFormHook hook;
  return hook;
}

void TNonActivateFormHook::Hook(TWinControl& window) {
  HWND handle = window.Handle();
  TItem& item = items_[handle];
  // A second swap would save the hook's own procedure as Previous, and messages would then call it
  // endlessly.
  if (item.Uses++ > 0) return;
  item.Previous = window.WindowProc;
  window.WindowProc = [this, handle](TMessage& message) { WindowProc(handle, message); };
}

void TNonActivateFormHook::Unhook(HWND window) {
  auto it = items_.find(window);
  if (it == items_.end() || --it->second.Uses > 0) return;
  // The record goes even when no control is found for the handle any more.
  if (TWinControl* control = FindControl(window)) control->WindowProc = it->second.Previous;
  items_.erase(it);
}

int TNonActivateFormHook::UseCount(HWND window) const {
  auto it = items_.find(window);
  return it == items_.end() ? 0 : it->second.Uses;
}

void TNonActivateFormHook::WindowProc(HWND window, TMessage& message) {
  if (message.Msg == WM_NCACTIVATE && message.WParam == 0) {
    if (TWinControl* control = FindControl(window)) TDropDownForm::OwnerDeactivated(*control);
    message.Result = 1;
    return;
  }
  auto it = items_.find(window);
  if (it == items_.end()) return;
  // The procedure may unhook the window (a drop-down closing): call a copy.
  TWndMethod previous = it->second.Previous;
  previous(message);
}

}  // namespace kuv
