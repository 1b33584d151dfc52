#pragma once
// TKuvScriptRunner: runs one behaviour script of a method frame's screen
// customisation. The caller sets the field, the field information and the
// frame the script may see (each only when it has one), prepares the runner
// with the behaviour and runs it. The stored script is comma text: its items
// (separated by commas and by blanks outside double quotes; "" inside quotes
// stands for ") are the program's lines, after the line
// "uses dialogs, kuvmethodframe, sysutils;".
#include <string>

#include "client/methodframe/extensions/external_field_info.h"
#include "client/methodframe/extensions/scripted_frame.h"
#include "client/methodviews/script/script_engine.h"
#include "server/system/method_view_customizer.h"

namespace kuv {

class TField;

class TKuvScriptRunner {
 public:
  static constexpr const char* kModule = "script";
  static constexpr const char* kUses = "uses dialogs, kuvmethodframe, sysutils;";

  TField* Field = nullptr;
  TExternalFieldInfo* FieldInfo = nullptr;
  TScriptedFrame* Frame = nullptr;

  // Resets the engine, adds the module "script" and the named objects
  // "Field", "Frame" and "FieldInfo" that are set.
  void Prepare(const TBehavior& behavior);
  // Compiles and runs the behaviour's script; compile and run errors raise.
  void Run();

 private:
  script::TScriptEngine engine_;
  TBehavior behavior_;
};

// The frame's side, with the behaviour its list holds for the type (nil for
// none): runs a behaviour with a script on a runner that is freed before any
// error of the script goes on to the caller. False when nothing ran.
bool RunBehavior(const TBehavior* behavior, TField* field, TExternalFieldInfo* fieldInfo, TScriptedFrame* frame);

}  // namespace kuv
