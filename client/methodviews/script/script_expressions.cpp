// How the expressions of a compiled script evaluate.
#include "client/methodviews/script/script_nodes.h"
#include "client/methodviews/script/script_run.h"

namespace kuv::script {

namespace {

// Turns a script value into the object it holds, or raises an error with the script line. An empty
// value is how nil looks here, hence its separate message. The returned pointer keeps a reference
// while the caller uses the object.
IntfPtr<IScriptObject> RequireObject(const Variant& value, const TSourcePos& pos) {
  IntfPtr<IScriptObject> object = ScriptObjectOf(value);
  if (!object) {
    throw Exception("Line " + std::to_string(pos.line) + ": " +
                    (value.IsEmpty() ? "nil object reference" : "the value is not an object"));
  }
  return object;
}

// Raised while the script runs, because the class of an object is known only once its expression
// has been evaluated.
[[noreturn]] void UndeclaredMember(const TScriptHostClass& cls, const std::string& name) {
  throw Exception("Undeclared identifier: '" + name + "' in class " + cls.Name());
}

// `self` is null for routines that belong to no object. Callers read `args` again afterwards to
// pass "var" parameters back.
Variant CallNative(TScriptRun& run, const TNativeRoutine& routine, void* self, std::vector<Variant>& args) {
  TScriptCall call{self, args, run};
  return routine.body(call);
}

// The accessor a property names, found from the object's class.
Variant CallAccessor(TScriptRun& run, IScriptObject& object, const std::string& accessor, std::vector<Variant>& args) {
  void* self = object.Instance();
  // The lookup receives the address of `self` and may change it, so the call must use the pointer
  // as the lookup leaves it.
  const TNativeRoutine* routine = object.Class().FindMethod(accessor, &self);
  if (!routine) UndeclaredMember(object.Class(), accessor);
  return CallNative(run, *routine, self, args);
}

bool HoldsObject(const Variant& v) { return v.IsInterface(); }

// Objects compare by identity; nil is Unassigned.
bool SameObject(const Variant& a, const Variant& b) {
  // A value that holds no object counts as null, so an object variable set to nil equals nil, and
  // an object never equals a number.
  auto ptr = [](const Variant& v) { return v.IsInterface() ? v.ToInterface().get() : nullptr; };
  return ptr(a) == ptr(b);
}

Variant Compare(TOperator op, const Variant& a, const Variant& b) {
  // Only = and <> have a meaning by identity. Other operators fall through to the ordinary Variant
  // comparison, even with an object on one side.
  if (HoldsObject(a) || HoldsObject(b)) {
    if (op == TOperator::Equal) return Variant(SameObject(a, b));
    if (op == TOperator::NotEqual) return Variant(!SameObject(a, b));
  }
  switch (op) {
    case TOperator::Equal: return Variant(a == b);
    case TOperator::NotEqual: return Variant(a != b);
    case TOperator::Less: return Variant(a < b);
    case TOperator::LessEqual: return Variant(a <= b);
    case TOperator::Greater: return Variant(a > b);
    default: return Variant(a >= b);
  }
}

}  // namespace

// The fallback for expressions that cannot stand on the left of an assignment. TIndexExpr also
// calls it just to raise this error.
void TExpr::Assign(TScriptRun&, const Variant&) const {
  throw Exception("Line " + std::to_string(pos.line) + ": left side cannot be assigned to");
}

Variant TVariableExpr::Eval(TScriptRun& run) const { return global ? run.Global(slot) : run.Local(slot); }

// Conversion to the declared type happens on every store, so a variable holds values of its own
// type: with i: Integer, i := '42' stores 42 and i + 1 gives 43.
void TVariableExpr::Assign(TScriptRun& run, const Variant& value) const {
  (global ? run.Global(slot) : run.Local(slot)) = Coerce(type, value);
}

Variant TNamedObjectExpr::Eval(TScriptRun& run) const { return run.NamedObject(slot); }

Variant TUnaryExpr::Eval(TScriptRun& run) const {
  Variant v = operand->Eval(run);
  switch (op) {
    case TOperator::Negate: return -v;
    case TOperator::Not: return VarNot(v);
    default: return v;
  }
}

// The left side is evaluated first. With x = 0, "(x <> 0) and (10 div x > 1)" returns False before
// the division is reached. The shortcut needs a Boolean on the left; with integers both sides are
// evaluated.
Variant TBinaryExpr::Eval(TScriptRun& run) const {
  Variant a = left->Eval(run);
  // Boolean "and"/"or" stop at the left side when it decides.
  if (a.VarType() == varBoolean) {
    if (op == TOperator::And && !a.ToBool()) return a;
    if (op == TOperator::Or && a.ToBool()) return a;
  }
  Variant b = right->Eval(run);
  switch (op) {
    case TOperator::Add: return a + b;
    case TOperator::Subtract: return a - b;
    case TOperator::Multiply: return a * b;
    case TOperator::Divide: return a / b;
    case TOperator::Div: return VarDiv(a, b);
    case TOperator::Mod: return VarMod(a, b);
    case TOperator::And: return VarAnd(a, b);
    case TOperator::Or: return VarOr(a, b);
    case TOperator::Xor: return VarXor(a, b);
    default: return Compare(op, a, b);
  }
}

Variant TArrayExpr::Eval(TScriptRun& run) const {
  // Bounds run from 0 to count - 1. An empty list gets the upper bound -1, so a script loop from
  // Low to High runs zero times.
  Variant array = Variant::CreateArray(0, static_cast<int32_t>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) array.SetElement(static_cast<int32_t>(i), items[i]->Eval(run));
  return array;
}

// Searches the array from its low to its high bound, both inclusive, and stops at the first equal
// element. An empty set gives False.
Variant TInExpr::Eval(TScriptRun& run) const {
  Variant v = value->Eval(run);
  Variant s = set->Eval(run);
  for (int32_t i = s.ArrayLowBound(); i <= s.ArrayHighBound(); ++i) {
    if (s.GetElement(i) == v) return Variant(true);
  }
  return Variant(false);
}

// Arguments are evaluated from left to right into copies, before the target object is. "var"
// parameters work by copying back: for AddTwo(v) with v = 1, values[0] starts as 1, the routine
// makes it 3, and WriteBack stores 3 in v. If the call raises an error, nothing is copied back.
Variant TCallExpr::Eval(TScriptRun& run) const {
  std::vector<Variant> values;
  values.reserve(args.size());
  for (const TExprPtr& arg : args) values.push_back(arg->Eval(run));
  if (object) return CallMethod(run, values);
  // Without an object, a null `routine` means the call is native, so one of the two must be set.
  const TScriptSignature& sig = routine ? routine->signature : native->signature;
  Variant result = routine ? run.Call(*routine, values) : CallNative(run, *native, nullptr, values);
  WriteBack(run, sig, values);
  return result;
}

Variant TCallExpr::CallMethod(TScriptRun& run, std::vector<Variant>& values) const {
  IntfPtr<IScriptObject> target = RequireObject(object->Eval(run), pos);
  void* self = target->Instance();
  const TNativeRoutine* method = target->Class().FindMethod(memberName, &self);
  if (!method) UndeclaredMember(target->Class(), memberName);
  // The number of arguments can be checked only here, after the lookup has shown which method the
  // object's class has.
  if (method->signature.params.size() != values.size()) {
    throw Exception("Wrong number of parameters in the call of " + method->signature.name);
  }
  Variant result = CallNative(run, *method, self, values);
  WriteBack(run, method->signature, values);
  return result;
}

// Stores go from left to right, so a variable passed to two "var" parameters ends with the value
// of the later one. Arguments that cannot be assigned to are skipped.
void TCallExpr::WriteBack(TScriptRun& run, const TScriptSignature& sig, const std::vector<Variant>& values) const {
  for (size_t i = 0; i < sig.params.size() && i < args.size(); ++i) {
    if (sig.params[i].mode == TParamMode::Var && args[i]->Assignable()) args[i]->Assign(run, values[i]);
  }
}

Variant TMemberExpr::Eval(TScriptRun& run) const {
  IntfPtr<IScriptObject> target = RequireObject(object->Eval(run), pos);
  std::vector<Variant> none;
  // A property hides a method of the same name. If there is no such property, the name is taken as
  // a method call without brackets, which works only for methods without parameters.
  if (const TScriptProperty* prop = target->Class().FindProperty(name)) {
    if (!prop->index.empty()) throw Exception("Property " + prop->name + " needs an index");
    if (prop->reader.empty()) throw Exception("Property " + prop->name + " cannot be read");
    return CallAccessor(run, *target, prop->reader, none);
  }
  void* self = target->Instance();
  const TNativeRoutine* method = target->Class().FindMethod(name, &self);
  if (!method) UndeclaredMember(target->Class(), name);
  if (!method->signature.params.empty()) throw Exception("Not enough actual parameters for " + method->signature.name);
  return CallNative(run, *method, self, none);
}

void TMemberExpr::Assign(TScriptRun& run, const Variant& value) const {
  IntfPtr<IScriptObject> target = RequireObject(object->Eval(run), pos);
  const TScriptProperty* prop = target->Class().FindProperty(name);
  if (!prop) UndeclaredMember(target->Class(), name);
  if (prop->writer.empty() || !prop->index.empty()) throw Exception("Property " + prop->name + " cannot be assigned to");
  // The value is converted to the property's declared type first, so the writer does not receive
  // the raw script value.
  std::vector<Variant> args{Coerce(prop->type, value)};
  CallAccessor(run, *target, prop->writer, args);
}

// Tells whether "base[...]" means an indexed property, as in obj.Items[1], or an element of a
// value. Null sends the caller down the element path; a wrong number of indexes raises an error
// instead, since the property was found. `object` is set only on success and keeps the owner alive
// for the accessor call.
const TScriptProperty* TIndexExpr::IndexedProperty(TScriptRun& run, IntfPtr<IScriptObject>& object) const {
  auto* member = dynamic_cast<const TMemberExpr*>(base.get());
  if (!member) return nullptr;
  Variant owner = member->object->Eval(run);
  IntfPtr<IScriptObject> candidate = ScriptObjectOf(owner);
  if (!candidate) return nullptr;
  const TScriptProperty* prop = candidate->Class().FindProperty(member->name);
  if (!prop || prop->index.empty()) return nullptr;
  if (prop->index.size() != index.size()) throw Exception("Wrong number of indexes for property " + prop->name);
  object = candidate;
  return prop;
}

std::vector<Variant> TIndexExpr::IndexValues(TScriptRun& run) const {
  std::vector<Variant> values;
  for (const TExprPtr& i : index) values.push_back(i->Eval(run));
  return values;
}

namespace {

// Converts a script position, counted from 1, to a C++ offset: in "abc", 3 becomes 2, while 0 and
// 4 raise an error. Testing i < 1 first keeps negative numbers away from the unsigned cast.
size_t TextPosition(const std::string& text, const Variant& index) {
  int32_t i = index.ToInt();
  if (i < 1 || static_cast<size_t>(i) > text.size()) {
    throw Exception("Text index out of bounds: " + std::to_string(i) + " (length " + std::to_string(text.size()) + ")");
  }
  return static_cast<size_t>(i - 1);
}

}  // namespace

Variant TIndexExpr::Eval(TScriptRun& run) const {
  IntfPtr<IScriptObject> object;
  if (const TScriptProperty* prop = IndexedProperty(run, object)) {
    std::vector<Variant> args = IndexValues(run);
    return CallAccessor(run, *object, prop->reader, args);
  }
  Variant value = base->Eval(run);
  Variant i = index[0]->Eval(run);
  if (value.IsText()) {
    std::string text = value.ToString();
    // One character of a text is itself a text of length 1. Other values use the array's own
    // bounds, without the shift by one.
    return Variant(std::string(1, text[TextPosition(text, i)]));
  }
  return value.GetElement(i.ToInt());
}

// An element is changed by reading the whole value, altering the copy and assigning it back to the
// base. With s = 'abc', s[2] := 'X' changes offset 1 and stores 'aXc'. Because the base does the
// storing, it can itself be an indexed element or a property.
void TIndexExpr::Assign(TScriptRun& run, const Variant& value) const {
  IntfPtr<IScriptObject> object;
  if (const TScriptProperty* prop = IndexedProperty(run, object)) {
    if (prop->writer.empty()) throw Exception("Property " + prop->name + " cannot be assigned to");
    std::vector<Variant> args = IndexValues(run);
    // The writer gets the indexes first and the new value last.
    args.push_back(value);
    CallAccessor(run, *object, prop->writer, args);
    return;
  }
  // The qualified call skips the virtual dispatch, which would lead back into this method, and
  // always throws, so the lines below need an assignable base.
  if (!base->Assignable()) TExpr::Assign(run, value);
  Variant whole = base->Eval(run);
  Variant i = index[0]->Eval(run);
  if (whole.IsText()) {
    std::string text = whole.ToString();
    std::string c = value.ToString();
    // Only the first byte of the new text is used, and an empty text stores a zero byte, so the
    // length stays the same.
    text[TextPosition(text, i)] = c.empty() ? '\0' : c[0];
    base->Assign(run, Variant(std::move(text)));
  } else {
    whole.SetElement(i.ToInt(), value);
    base->Assign(run, whole);
  }
}

}  // namespace kuv::script
