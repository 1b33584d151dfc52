/*
 * Passes a component's removal notice on to the OnDestroy callback before the inherited handling.
 */
#include "dimmod/md_component_notifier.h"

namespace kuv::MDModel {

void TComponentDestroyNotifier::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && OnDestroy) OnDestroy(component);
  TComponent::Notification(component, operation);
}

}  // namespace kuv::MDModel
