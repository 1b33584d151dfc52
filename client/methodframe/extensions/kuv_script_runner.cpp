#include "client/methodframe/extensions/kuv_script_runner.h"

#include "client/methodframe/extensions/method_frame_unit.h"
#include "server/common/hash/delimited_text.h"

namespace kuv {

void TKuvScriptRunner::Prepare(const TBehavior& behavior) {
  // The uses line names the unit, so it is registered before any script runs.
  const script::TScriptUnit& unit = MethodFrameUnit();
  behavior_ = behavior;
  engine_.Reset();
  engine_.AddModule(kModule, script::TScriptEngine::kLanguage);
  if (Field) engine_.AddObject("Field", *unit.FindClass("TFIELD"), Field);
  if (Frame) engine_.AddObject("Frame", *unit.FindClass("TCUSTOMMETHODFRAME"), Frame);
  if (FieldInfo) engine_.AddObject("FieldInfo", *unit.FindClass("TEXTERNALFIELDINFO"), FieldInfo);
}

void TKuvScriptRunner::Run() {
  engine_.AddCode(kModule, kUses);
  for (std::string& line : SplitCommaText(behavior_.Script)) engine_.AddCode(kModule, std::move(line));
  engine_.Run();
}

bool RunBehavior(const TBehavior* behavior, TField* field, TExternalFieldInfo* fieldInfo, TScriptedFrame* frame) {
  if (!behavior || behavior->Script.empty()) return false;
  // A local runner: unwinding frees it before an error reaches the caller.
  TKuvScriptRunner runner;
  runner.Field = field;
  runner.FieldInfo = fieldInfo;
  runner.Frame = frame;
  runner.Prepare(*behavior);
  runner.Run();
  return true;
}

}  // namespace kuv
