#pragma once
// What the program lends to scripts: units of declarations bound to native
// routines. A unit's declarations are kept as registered, text for text, and
// parsed to learn each routine's parameters (value, var, const) and each
// property's accessors; classes lend their methods and properties to the
// objects the program hands to a script.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/methodviews/script/script_types.h"
#include "platform/core/interface.h"
#include "platform/values/variant.h"

namespace kuv::script {

class TScriptRun;

enum class TParamMode : uint8_t { Value, Var, Const };

struct TScriptParam {
  std::string name;
  TParamMode mode = TParamMode::Value;
  TScriptType type;
};

// A routine's heading: "procedure X(...);" or "function X(...): T;".
struct TScriptSignature {
  std::string name;
  std::vector<TScriptParam> params;
  bool isFunction = false;
  TScriptType result;
};

// One call of a native routine: the object it is called on (for methods,
// already cast to the class that declared the method), the arguments (those
// of var parameters are written back after the call) and the run.
struct TScriptCall {
  void* self = nullptr;
  std::vector<Variant>& args;
  TScriptRun& run;
};

using TNativeBody = std::function<Variant(TScriptCall&)>;

struct TNativeRoutine {
  TScriptSignature signature;
  TNativeBody body;
};

struct TScriptProperty {
  std::string name;
  std::vector<TScriptParam> index;  // indexed properties: their index parameters
  TScriptType type;
  std::string reader, writer;  // routine names; empty when the property has none
};

// A class the program lends: its methods and properties, and its parent's.
class TScriptHostClass {
 public:
  using TUpcast = void* (*)(void*);
  TScriptHostClass(std::string name, const TScriptHostClass* parent, TUpcast toParent);

  const std::string& Name() const { return name_; }
  const TScriptHostClass* Parent() const { return parent_; }
  bool InheritsFrom(const TScriptHostClass* other) const;

  // Found here or in an ancestor; `self` is cast along the way to the class
  // that declared the member.
  const TNativeRoutine* FindMethod(std::string_view upperName, void** self = nullptr) const;
  const TScriptProperty* FindProperty(std::string_view upperName) const;
  bool HasMember(std::string_view upperName) const;

 private:
  friend class TScriptUnit;
  std::string name_;
  const TScriptHostClass* parent_;
  TUpcast toParent_;
  std::map<std::string, TNativeRoutine, std::less<>> methods_;
  std::map<std::string, TScriptProperty, std::less<>> properties_;
};

// An object handed to a script, held in a variant as an interface. `keep`
// holds objects the run owns (freed with the run's values).
class IScriptObject : public IInterface {
 public:
  static constexpr TGUID IID{0x6F0D2A41, 0x5B7C, 0x4E21, {0x9A, 0x13, 0x2C, 0x84, 0x7E, 0x51, 0x0B, 0xD9}};
  virtual const TScriptHostClass& Class() const = 0;
  virtual void* Instance() const = 0;
};

Variant MakeScriptObject(const TScriptHostClass& cls, void* instance, std::shared_ptr<void> keep = {});
// The object a value holds; none for nil (Unassigned) and for other values.
IntfPtr<IScriptObject> ScriptObjectOf(const Variant& value);

// A named set of declarations, as scripts name it in their uses clause.
class TScriptUnit {
 public:
  explicit TScriptUnit(std::string name);
  const std::string& Name() const { return name_; }

  // A class whose objects are T, below a class of objects Parent (of any unit).
  template <class T, class Parent>
  TScriptHostClass& AddClass(std::string name, const TScriptHostClass& parent) {
    return AddClassRaw(std::move(name), &parent, [](void* p) -> void* { return static_cast<Parent*>(static_cast<T*>(p)); });
  }
  TScriptHostClass& AddRootClass(std::string name) { return AddClassRaw(std::move(name), nullptr, nullptr); }

  // A declaration of a class ("" for a global routine) registered literally;
  // routine declarations need their body, property declarations none.
  void Declare(std::string_view className, std::string text, TNativeBody body = {});
  void DeclareConstant(std::string name, Variant value);

  const std::vector<std::string>& Declarations() const { return declarations_; }
  const TScriptHostClass* FindClass(std::string_view upperName) const;
  const TNativeRoutine* FindRoutine(std::string_view upperName) const;
  const Variant* FindConstant(std::string_view upperName) const;

 private:
  TScriptHostClass& AddClassRaw(std::string name, const TScriptHostClass* parent, TScriptHostClass::TUpcast up);

  std::string name_;
  std::vector<std::string> declarations_;
  std::map<std::string, std::unique_ptr<TScriptHostClass>, std::less<>> classes_;
  std::map<std::string, TNativeRoutine, std::less<>> routines_;
  std::map<std::string, Variant, std::less<>> constants_;
};

// The process's units; the standard ones ("system", "sysutils", "dialogs")
// are there from the start.
class TScriptUnits {
 public:
  static TScriptUnits& Instance();
  // Adds the unit once; a second unit of the same name is refused.
  TScriptUnit& Register(std::unique_ptr<TScriptUnit> unit);
  const TScriptUnit* Find(std::string_view upperName) const;
  // A class of any unit, for the declared types of named objects.
  const TScriptHostClass* FindClass(std::string_view upperName) const;

 private:
  TScriptUnits();
  std::mutex registering_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<TScriptUnit>> units_;
};

}  // namespace kuv::script
