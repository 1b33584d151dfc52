#pragma once
// The module methods: MODULE.Compiler builds a pack from a project and copies
// it into <server>/modules/, MODULE.Install installs a pack and records it in
// KUVSYS_MODULES_INSTALLED and KUVSYS_MODULE_INSTALLED_FILES (data source
// QUILLOMAR), MODULE.UnInstall removes a module's files (restoring them all
// when one cannot go) and records, MODULE.Upgrade uninstalls and installs
// through "#CALL", MODULE.Initialize clears the user-session key values when
// the host runs as worker 0. Every one needs the group ADMIN.
#include <string>
#include <vector>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// How many times "-worker" (any case) is followed by exactly "0" among the
// arguments after the program's.
int WorkerZeroPairs(const std::vector<std::string>& args);

void ModuleCompiler(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ModuleInstall(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ModuleUnInstall(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ModuleUpgrade(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ModuleInitialize(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

void RegisterModuleMethods();

}  // namespace kuv
