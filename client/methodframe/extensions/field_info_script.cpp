/*
 * Lets a script work on a scratch copy of a field's entry, then copies back what the frame
 * accepts.
 */
#include "client/methodframe/extensions/field_info_script.h"

namespace kuv {

bool RunFieldInfoScript(const TBehavior* behavior, TFieldInfo& entry, TScriptedFrame* frame) {
  TExternalFieldInfo seen{entry.Name, entry.ReadOnly != 0, entry.CustomLookup != 0, entry.Visible != 0, entry.Caption,
                          true};
  // An error raised by the script leaves entry unchanged, because the copying back comes after it.
  if (!RunBehavior(behavior, nullptr, &seen, frame)) return false;
  entry.ReadOnly = seen.ReadOnly;
  entry.Visible = seen.Visible;
  entry.Caption = seen.Caption;
  entry.CustomLookup = seen.CustomLookup;
  if (!seen.Enabled && entry.EnabledExpression.empty()) {
    entry.EnabledExpression = "FALSE";
    entry.Enabled = 0;
  }
  return true;
}

}  // namespace kuv
