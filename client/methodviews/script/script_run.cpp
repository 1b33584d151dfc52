/*
 * Executes a parsed script: the main statements work on the global slots, and each routine call
 * gets its own frame of slots, pushed before the body runs and popped after it.
 */
#include "client/methodviews/script/script_run.h"

namespace kuv::script {

namespace {

// Deep recursion in a script ends as a script error, not a crash.
constexpr size_t kMaxCallDepth = 200;

std::vector<Variant> InitialValues(const std::vector<TScriptType>& types) {
  std::vector<Variant> values;
  values.reserve(types.size());
  for (const TScriptType& type : types) values.push_back(InitialValue(type));
  return values;
}

}  // namespace

TScriptRun::TScriptRun(const TScriptProgram& program, std::vector<Variant> objects)
    : program_(program), globals_(InitialValues(program.globalTypes)), objects_(std::move(objects)) {}

void TScriptRun::RunMain() { ExecList(*this, program_.main); }

Variant TScriptRun::Call(const TScriptRoutine& routine, std::vector<Variant>& args) {
  if (frames_.size() >= kMaxCallDepth) throw Exception("Stack overflow in script routine " + routine.signature.name);
  std::vector<Variant> frame = InitialValues(routine.slotTypes);
  const auto& params = routine.signature.params;
  // ParseRoutine gave the parameters the first slots, so one index serves both lists; args must
  // hold a value for each parameter.
  for (size_t i = 0; i < params.size(); ++i) frame[i] = Coerce(params[i].type, args[i]);
  frames_.push_back(std::move(frame));
  // Pops the frame on a return and on a throw alike, so Local finds the caller's frame again.
  struct TPop {
    std::vector<std::vector<Variant>>& frames;
    ~TPop() { frames.pop_back(); }
  } pop{frames_};
  routine.body->Exec(*this);
  // Reached when the body ends without a throw; otherwise args keeps its old values.
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].mode == TParamMode::Var) args[i] = frames_.back()[i];
  }
  return routine.resultSlot >= 0 ? frames_.back()[static_cast<size_t>(routine.resultSlot)] : Variant();
}

}  // namespace kuv::script
