#pragma once
// The last step of preparing a field's information: the customisation's
// field-information script sees the entry as "FieldInfo" (its name,
// read-only, custom-lookup, visible and caption, and Enabled true) and the
// frame as "Frame". Read-only, visible, caption and custom-lookup are taken
// back; a script that disabled a field without an enabled expression gives
// it the expression "FALSE".
#include "client/methodframe/extensions/kuv_script_runner.h"
#include "client/methodframe/field_info.h"

namespace kuv {

// False when there is no script to run.
bool RunFieldInfoScript(const TBehavior* behavior, TFieldInfo& entry, TScriptedFrame* frame);

}  // namespace kuv
