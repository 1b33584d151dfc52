#pragma once
// A component that reports the destruction of the components it asked to be
// told about.
#include <functional>

#include "platform/controls/component.h"

namespace kuv::MDModel {

class TComponentDestroyNotifier : public TComponent {
 public:
  std::function<void(TComponent* destroyed)> OnDestroy;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

}  // namespace kuv::MDModel
