#pragma once
// Classes registered by name for streaming: a form's reader makes each
// component from the class name it finds, reads its properties while the
// component is loading, and then calls Loaded, when a control lays itself
// out again. The registry is process-wide and locked.
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/component.h"

namespace kuv {

using TComponentClass = std::function<std::unique_ptr<TComponent>()>;

// Registering a name again replaces its class (names compare case-insensitively).
void RegisterClass(const std::string& className, TComponentClass cls);
// nullptr when the name is not registered.
TComponentClass FindClass(const std::string& className);

// Makes the component of the registered class, owned by owner, runs
// readProperties on it while it is loading, then Loaded. Raises
// "Class <name> not found" for an unregistered name.
TComponent* ReadComponent(const std::string& className, TComponent& owner,
                          const std::function<void(TComponent&)>& readProperties);

}  // namespace kuv
