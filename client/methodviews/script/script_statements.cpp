// How the statements of a compiled script run.
#include "client/methodviews/script/script_nodes.h"
#include "client/methodviews/script/script_run.h"
#include "client/methodviews/script/script_standard_units.h"

namespace kuv::script {

// Stops at the first statement that answers anything but Normal and hands that flow up, so a Break
// or Exit skips the rest of every enclosing list until a loop or the caller takes it. An empty
// list answers Normal.
TFlow ExecList(TScriptRun& run, const TStmtList& list) {
  for (const TStmtPtr& s : list) {
    TFlow flow = s->Exec(run);
    if (flow != TFlow::Normal) return flow;
  }
  return TFlow::Normal;
}

TFlow TCompoundStmt::Exec(TScriptRun& run) const { return ExecList(run, body); }

TFlow TAssignStmt::Exec(TScriptRun& run) const {
  target->Assign(run, value->Eval(run));
  return TFlow::Normal;
}

TFlow TCallStmt::Exec(TScriptRun& run) const {
  call->Eval(run);
  return TFlow::Normal;
}

TFlow TIfStmt::Exec(TScriptRun& run) const {
  if (condition->Eval(run).ToBool()) return then ? then->Exec(run) : TFlow::Normal;
  return otherwise ? otherwise->Exec(run) : TFlow::Normal;
}

// The selector is evaluated once, the labels in written order and only until one hits. The first
// hit wins and nothing falls through: with labels 1..5 and then 3, the value 3 runs the first
// branch only. Both ends of a range belong to it.
TFlow TCaseStmt::Exec(TScriptRun& run) const {
  Variant v = selector->Eval(run);
  for (const TCaseBranch& branch : branches) {
    for (const auto& [low, high] : branch.labels) {
      bool hit = high ? (v >= low->Eval(run) && v <= high->Eval(run)) : v == low->Eval(run);
      if (hit) return branch.body ? branch.body->Exec(run) : TFlow::Normal;
    }
  }
  return otherwise ? otherwise->Exec(run) : TFlow::Normal;
}

namespace {

// Runs a loop body once: true when the loop goes on; `out` is what the loop
// answers when it stops early.
bool LoopStep(TScriptRun& run, const TStmt* body, TFlow& out) {
  // A loop without a body counts as a step that ended normally, so its condition or counter still
  // runs.
  TFlow flow = body ? body->Exec(run) : TFlow::Normal;
  if (flow == TFlow::Break) {
    out = TFlow::Normal;
    return false;
  }
  if (flow == TFlow::Exit) {
    out = TFlow::Exit;
    return false;
  }
  return true;
}

}  // namespace

// Both bounds are evaluated once, before the first step, so a body that changes them does not
// change the number of rounds. An empty range leaves the loop variable unassigned.
TFlow TForStmt::Exec(TScriptRun& run) const {
  int64_t first = from->Eval(run).ToInt64();
  int64_t last = to->Eval(run).ToInt64();
  TFlow out = TFlow::Normal;
  if (down ? first < last : first > last) return out;
  // The end test follows the body and precedes the step, so i never moves past last, which would
  // overflow at the largest int64. From 1 to 3 the body sees 1, 2 and 3, and the loop returns
  // while i is 3. Counting in i keeps assignments to the script's variable from disturbing the
  // loop.
  for (int64_t i = first;; i += down ? -1 : 1) {
    variable->Assign(run, Variant(i));
    if (!LoopStep(run, body.get(), out) || i == last) return out;
  }
}

TFlow TWhileStmt::Exec(TScriptRun& run) const {
  TFlow out = TFlow::Normal;
  while (condition->Eval(run).ToBool()) {
    if (!LoopStep(run, body.get(), out)) break;
  }
  return out;
}

TFlow TRepeatStmt::Exec(TScriptRun& run) const {
  for (;;) {
    TFlow flow = ExecList(run, body);
    if (flow == TFlow::Break) return TFlow::Normal;
    if (flow == TFlow::Exit) return TFlow::Exit;
    // A flow other than Break or Exit gets here even when it cut the list short, so the condition
    // is still tested.
    if (condition->Eval(run).ToBool()) return TFlow::Normal;
  }
}

TFlow TFlowStmt::Exec(TScriptRun& run) const {
  // The result is stored before the flow leaves, since no later statement of the list will run.
  if (result) resultTarget->Assign(run, result->Eval(run));
  return flow;
}

TFlow TTryExceptStmt::Exec(TScriptRun& run) const {
  try {
    // Break and Exit come back as return values, not exceptions, so they pass by the handlers.
    return ExecList(run, body);
  } catch (const Exception& e) {
    // Every "on" handler names Exception, so the first one takes it.
    if (!handlers.empty()) {
      const TExceptHandler& h = handlers.front();
      if (h.variable) h.variable->Assign(run, MakeScriptException(e.Message()));
      return h.body ? h.body->Exec(run) : TFlow::Normal;
    }
    if (hasOtherwise) return ExecList(run, otherwise);
    throw;
  }
}

TFlow TTryFinallyStmt::Exec(TScriptRun& run) const {
  TFlow flow;
  try {
    flow = ExecList(run, body);
  } catch (...) {
    // Runs the final list before the body's exception goes on; a raise inside that list replaces
    // it.
    ExecList(run, final);
    throw;
  }
  TFlow after = ExecList(run, final);
  // A Break or Exit from the final list overrides the body's flow; otherwise an Exit in the body
  // still exits afterwards.
  return after != TFlow::Normal ? after : flow;
}

TFlow TRaiseStmt::Exec(TScriptRun& run) const {
  // Works because TTryExceptStmt runs its handlers inside the C++ catch block, where the exception
  // is still current.
  if (!message) throw;  // the parser allows "raise;" only inside a handler
  Variant v = message->Eval(run);
  throw Exception(ScriptExceptionMessage(v));
}

}  // namespace kuv::script
