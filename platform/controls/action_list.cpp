#include "platform/controls/action_list.h"

#include <algorithm>

#include "platform/controls/win_control.h"

namespace kuv {

bool TAction::Execute() {
  if (!enabled_ || !OnExecute) return false;
  OnExecute(this);
  return true;
}

TAction* TActionList::AddAction() {
  TAction* action = Own(std::make_unique<TAction>());
  actions_.push_back(action);
  return action;
}

void TActionList::RemoveAction(TAction* action) {
  // Its destructor leaves the owner, which is told through Notification.
  if (std::find(actions_.begin(), actions_.end(), action) != actions_.end()) delete action;
}

void TActionList::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) actions_.erase(std::remove(actions_.begin(), actions_.end(), component), actions_.end());
  TComponent::Notification(component, operation);
}

bool TActionList::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  for (TAction* action : actions_)
    if (action->ShortCut() == shortCut && action->Execute()) return true;
  return false;
}

namespace {

bool OwnedListsTakeShortCut(TComponent& owner, TShortCut shortCut) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(owner.Components(i)); list && list->IsShortCut(shortCut)) return true;
  return false;
}

}  // namespace

bool IsShortCut(TWinControl& form, TShortCut shortCut) {
  if (shortCut == 0 || OwnedListsTakeShortCut(form, shortCut)) return shortCut != 0;
  for (int i = 0; i < form.ControlCount(); ++i) {
    TControl* control = form.Controls(i);
    if (control->IsWindowed() ? IsShortCut(*static_cast<TWinControl*>(control), shortCut)
                              : OwnedListsTakeShortCut(*control, shortCut))
      return true;
  }
  return false;
}

}  // namespace kuv
