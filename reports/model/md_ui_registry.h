#pragma once
// The process-wide registries of preview and prompt window factories:
// filled at start, emptied when the library unloads. An entry is appended
// also under a name already present; nothing looks entries up by name.
#include <string>
#include <vector>

#include "reports/model/md_renderer_interfaces.h"

namespace kuv::Reports {

template <class F>
struct TUIRegistration {
  std::string Name;
  IntfPtr<F> Factory;
};
using TPreviewUIReg = TUIRegistration<IMDPreviewUIFactory>;
using TPromptUIReg = TUIRegistration<IMDPromptUIFactory>;

void RegisterPreviewUI(const std::string& name, IntfPtr<IMDPreviewUIFactory> factory);
void RegisterPromptUI(const std::string& name, IntfPtr<IMDPromptUIFactory> factory);
// Copies of the entries, in registration order.
std::vector<TPreviewUIReg> PreviewUIs();
std::vector<TPromptUIReg> PromptUIs();
// Releases every factory of both registries.
void FreeUIRegistries();

}  // namespace kuv::Reports
