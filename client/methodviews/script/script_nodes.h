#pragma once
// The compiled script: a tree of expressions and statements that evaluate
// themselves against a run (variables, named objects, the call stack).
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/script/script_host.h"
#include "client/methodviews/script/script_lexer.h"
#include "client/methodviews/script/script_types.h"
#include "platform/values/variant.h"

namespace kuv::script {

class TScriptRun;

struct TExpr {
  TSourcePos pos;
  TScriptType type;  // the static type; Variant when only the run knows
  virtual ~TExpr() = default;
  virtual Variant Eval(TScriptRun& run) const = 0;
  virtual bool Assignable() const { return false; }
  virtual void Assign(TScriptRun& run, const Variant& value) const;
  // Statements may consist of an expression that calls something.
  virtual bool IsCall() const { return false; }
};
using TExprPtr = std::unique_ptr<TExpr>;
using TExprList = std::vector<TExprPtr>;

enum class TFlow : uint8_t { Normal, Exit, Break, Continue };

struct TStmt {
  TSourcePos pos;
  virtual ~TStmt() = default;
  virtual TFlow Exec(TScriptRun& run) const = 0;
};
using TStmtPtr = std::unique_ptr<TStmt>;
using TStmtList = std::vector<TStmtPtr>;

// A procedure or function written in the script. Its frame holds the
// parameters first, then the result (functions), then the local variables.
struct TScriptRoutine {
  TScriptSignature signature;
  std::vector<TScriptType> slotTypes;
  int resultSlot = -1;
  TStmtPtr body;  // none until the body is parsed
};

struct TScriptProgram {
  std::vector<std::unique_ptr<TScriptRoutine>> routines;
  std::vector<TScriptType> globalTypes;
  std::vector<std::string> objectNames;  // the named objects, by slot
  TStmtList main;                        // the statements outside routines, in order
};

// ---- expressions ---------------------------------------------------------

struct TLiteralExpr : TExpr {
  Variant value;
  Variant Eval(TScriptRun&) const override { return value; }
};

struct TVariableExpr : TExpr {
  bool global = false;
  int slot = 0;
  Variant Eval(TScriptRun& run) const override;
  bool Assignable() const override { return true; }
  void Assign(TScriptRun& run, const Variant& value) const override;
};

struct TNamedObjectExpr : TExpr {
  int slot = 0;
  Variant Eval(TScriptRun& run) const override;
};

enum class TOperator : uint8_t {
  Add, Subtract, Multiply, Divide, Div, Mod, And, Or, Xor, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
  Negate, Not, Plus
};

struct TUnaryExpr : TExpr {
  TOperator op = TOperator::Negate;
  TExprPtr operand;
  Variant Eval(TScriptRun& run) const override;
};

struct TBinaryExpr : TExpr {
  TOperator op = TOperator::Add;
  TExprPtr left, right;
  Variant Eval(TScriptRun& run) const override;
};

// "[a, b, c]": a variant array from 0, for open-array parameters and "in".
struct TArrayExpr : TExpr {
  TExprList items;
  Variant Eval(TScriptRun& run) const override;
};

struct TInExpr : TExpr {
  TExprPtr value, set;
  Variant Eval(TScriptRun& run) const override;
};

// A call of a script routine, a native routine or a method of an object.
struct TCallExpr : TExpr {
  const TScriptRoutine* routine = nullptr;
  const TNativeRoutine* native = nullptr;
  TExprPtr object;         // methods: the object
  std::string memberName;  // methods found when the call runs: the name, upper-case
  TExprList args;
  Variant Eval(TScriptRun& run) const override;
  bool IsCall() const override { return true; }

 private:
  Variant CallMethod(TScriptRun& run, std::vector<Variant>& values) const;
  void WriteBack(TScriptRun& run, const TScriptSignature& sig, const std::vector<Variant>& values) const;
};

// "object.Name": a property, or a method called without arguments.
struct TMemberExpr : TExpr {
  TExprPtr object;
  std::string name;  // upper-case
  Variant Eval(TScriptRun& run) const override;
  bool Assignable() const override { return true; }
  void Assign(TScriptRun& run, const Variant& value) const override;
  bool IsCall() const override { return true; }
};

// "base[i, ...]": an indexed property, a character of a text (from 1), or an
// element of a variant array.
struct TIndexExpr : TExpr {
  TExprPtr base;
  TExprList index;
  Variant Eval(TScriptRun& run) const override;
  bool Assignable() const override { return true; }
  void Assign(TScriptRun& run, const Variant& value) const override;

 private:
  const TScriptProperty* IndexedProperty(TScriptRun& run, IntfPtr<IScriptObject>& object) const;
  std::vector<Variant> IndexValues(TScriptRun& run) const;
};

// ---- statements ----------------------------------------------------------

struct TCompoundStmt : TStmt {
  TStmtList body;
  TFlow Exec(TScriptRun& run) const override;
};

struct TAssignStmt : TStmt {
  TExprPtr target, value;
  TFlow Exec(TScriptRun& run) const override;
};

struct TCallStmt : TStmt {
  TExprPtr call;
  TFlow Exec(TScriptRun& run) const override;
};

struct TIfStmt : TStmt {
  TExprPtr condition;
  TStmtPtr then, otherwise;
  TFlow Exec(TScriptRun& run) const override;
};

struct TCaseBranch {
  std::vector<std::pair<TExprPtr, TExprPtr>> labels;  // value, or low and high of a range
  TStmtPtr body;
};

struct TCaseStmt : TStmt {
  TExprPtr selector;
  std::vector<TCaseBranch> branches;
  TStmtPtr otherwise;
  TFlow Exec(TScriptRun& run) const override;
};

struct TForStmt : TStmt {
  TExprPtr variable, from, to;
  bool down = false;
  TStmtPtr body;
  TFlow Exec(TScriptRun& run) const override;
};

struct TWhileStmt : TStmt {
  TExprPtr condition;
  TStmtPtr body;
  TFlow Exec(TScriptRun& run) const override;
};

struct TRepeatStmt : TStmt {
  TStmtList body;
  TExprPtr condition;
  TFlow Exec(TScriptRun& run) const override;
};

struct TFlowStmt : TStmt {
  TFlow flow = TFlow::Exit;
  TExprPtr resultTarget, result;  // "exit(value)" in a function
  TFlow Exec(TScriptRun& run) const override;
};

// "on E: Exception do ..." binds the caught exception to a variable.
struct TExceptHandler {
  TExprPtr variable;  // may be none
  TStmtPtr body;
};

struct TTryExceptStmt : TStmt {
  TStmtList body;
  std::vector<TExceptHandler> handlers;  // "on" handlers
  TStmtList otherwise;                   // the plain handler, or the "else" of "on" handlers
  bool hasOtherwise = false;
  TFlow Exec(TScriptRun& run) const override;
};

struct TTryFinallyStmt : TStmt {
  TStmtList body, final;
  TFlow Exec(TScriptRun& run) const override;
};

// "raise Exception.Create(text)", "raise E" or "raise;" in a handler.
struct TRaiseStmt : TStmt {
  TExprPtr message;  // a text, or an exception object; none re-raises
  TFlow Exec(TScriptRun& run) const override;
};

TFlow ExecList(TScriptRun& run, const TStmtList& list);

}  // namespace kuv::script
