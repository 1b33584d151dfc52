/*
 * Holds what native code lends to scripts and answers lookups in it. A unit parses a declaration
 * and files it under its upper-cased name, in the unit or in one of its classes; the registry
 * searches the standard units first, then the registered ones. The finders match names exactly, so
 * callers must pass them upper-cased. A class reaches inherited members through its parent
 * pointers, and a method search casts the object pointer along the same chain.
 */
#include "client/methodviews/script/script_host.h"

#include "client/methodviews/script/script_declaration.h"
#include "client/methodviews/script/script_standard_units.h"
#include "platform/text/ansi_case.h"

namespace kuv::script {

TScriptHostClass::TScriptHostClass(std::string name, const TScriptHostClass* parent, TUpcast toParent)
    : name_(std::move(name)), parent_(parent), toParent_(toParent) {}

bool TScriptHostClass::InheritsFrom(const TScriptHostClass* other) const {
  for (const TScriptHostClass* c = this; c; c = c->parent_) {
    if (c == other) return true;
  }
  return false;
}

const TNativeRoutine* TScriptHostClass::FindMethod(std::string_view upperName, void** self) const {
  for (const TScriptHostClass* c = this; c; c = c->parent_) {
    if (auto it = c->methods_.find(upperName); it != c->methods_.end()) return &it->second;
    // This cast belongs to the step from c to its parent, so it runs only after c had no such
    // method. On success self fits the declaring class; on a null result it has already moved to
    // the root, so the caller must not go on using it as the original object.
    if (self && *self && c->toParent_) *self = c->toParent_(*self);
  }
  return nullptr;
}

const TScriptProperty* TScriptHostClass::FindProperty(std::string_view upperName) const {
  for (const TScriptHostClass* c = this; c; c = c->parent_) {
    if (auto it = c->properties_.find(upperName); it != c->properties_.end()) return &it->second;
  }
  return nullptr;
}

bool TScriptHostClass::HasMember(std::string_view upperName) const {
  return FindProperty(upperName) || FindMethod(upperName);
}

namespace {

class TScriptObject : public TInterfacedObject, public IScriptObject {
 public:
  TScriptObject(const TScriptHostClass& cls, void* instance, std::shared_ptr<void> keep)
      : cls_(cls), instance_(instance), keep_(std::move(keep)) {}
  KUV_INTERFACED(TScriptObject, IScriptObject)
  const TScriptHostClass& Class() const override { return cls_; }
  void* Instance() const override { return instance_; }

 private:
  // Held by reference, so the class, and with it its unit, must outlive every script object made
  // from it.
  const TScriptHostClass& cls_;
  void* instance_;
  // Not read anywhere; its only work is to keep the instance alive as long as this wrapper. It is
  // empty when something else owns the instance.
  std::shared_ptr<void> keep_;
};

}  // namespace

Variant MakeScriptObject(const TScriptHostClass& cls, void* instance, std::shared_ptr<void> keep) {
  // A null instance becomes an Unassigned variant, which stands for nil, so a TScriptObject made
  // here does not wrap null.
  if (!instance) return Variant();
  return Variant(IntfPtr<IScriptObject>(new TScriptObject(cls, instance, std::move(keep))));
}

IntfPtr<IScriptObject> ScriptObjectOf(const Variant& value) {
  if (!value.IsInterface()) return {};
  return value.Query<IScriptObject>();
}

TScriptUnit::TScriptUnit(std::string name) : name_(std::move(name)) {}

TScriptHostClass& TScriptUnit::AddClassRaw(std::string name, const TScriptHostClass* parent,
                                           TScriptHostClass::TUpcast up) {
  std::string key = UpperCaseAscii(name);
  auto cls = std::make_unique<TScriptHostClass>(std::move(name), parent, up);
  TScriptHostClass& out = *cls;
  if (!classes_.emplace(std::move(key), std::move(cls)).second) throw Exception("Class declared twice: " + out.Name());
  return out;
}

void TScriptUnit::Declare(std::string_view className, std::string text, TNativeBody body) {
  TScriptHostClass* cls = nullptr;
  if (!className.empty()) {
    auto it = classes_.find(UpperCaseAscii(className));
    if (it == classes_.end()) throw Exception("Unknown class in a declaration: " + std::string(className));
    cls = it->second.get();
  }
  // Parsed before anything is stored, so a text that fails to parse leaves the unit unchanged.
  TDeclaration decl = ParseDeclaration(text, *this);
  std::string key = UpperCaseAscii(decl.isProperty ? decl.property.name : decl.signature.name);
  if (decl.isProperty) {
    if (!cls) throw Exception("A property must belong to a class: " + text);
    cls->properties_[key] = std::move(decl.property);
  } else {
    if (!body) throw Exception("A routine declaration needs its routine: " + text);
    auto& routines = cls ? cls->methods_ : routines_;
    // Assignment replaces an earlier routine of the same name, while declarations_ keeps both
    // texts.
    routines[key] = TNativeRoutine{std::move(decl.signature), std::move(body)};
  }
  // Done last, because the errors above still quote text and a refused declaration must not be
  // listed.
  declarations_.push_back(std::move(text));
}

void TScriptUnit::DeclareConstant(std::string name, Variant value) {
  constants_[UpperCaseAscii(name)] = std::move(value);
}

const TScriptHostClass* TScriptUnit::FindClass(std::string_view upperName) const {
  auto it = classes_.find(upperName);
  return it == classes_.end() ? nullptr : it->second.get();
}

const TNativeRoutine* TScriptUnit::FindRoutine(std::string_view upperName) const {
  auto it = routines_.find(upperName);
  return it == routines_.end() ? nullptr : &it->second;
}

const Variant* TScriptUnit::FindConstant(std::string_view upperName) const {
  auto it = constants_.find(upperName);
  return it == constants_.end() ? nullptr : &it->second;
}

TScriptUnits& TScriptUnits::Instance() {
  static TScriptUnits units;
  return units;
}

TScriptUnits::TScriptUnits() = default;

TScriptUnit& TScriptUnits::Register(std::unique_ptr<TScriptUnit> unit) {
  // Checked and added under one lock, so two libraries cannot both add a name.
  std::lock_guard guard(registering_);
  // Find takes lock_ itself, and a thread cannot lock a std::mutex it already holds, so the outer
  // lock has to be a separate mutex.
  if (Find(UpperCaseAscii(unit->Name()))) throw Exception("Script unit registered twice: " + unit->Name());
  std::lock_guard guard2(lock_);
  units_.push_back(std::move(unit));
  // The vector holds pointers, so a unit keeps its address when later ones are added.
  return *units_.back();
}

const TScriptUnit* TScriptUnits::Find(std::string_view upperName) const {
  for (const auto& u : StandardUnits()) {
    if (UpperCaseAscii(u->Name()) == upperName) return u.get();
  }
  std::lock_guard guard(lock_);
  for (const auto& u : units_) {
    if (UpperCaseAscii(u->Name()) == upperName) return u.get();
  }
  return nullptr;
}

// If several units have a class of this name, a standard unit wins, then the one registered
// earliest.
const TScriptHostClass* TScriptUnits::FindClass(std::string_view upperName) const {
  for (const auto& u : StandardUnits()) {
    if (const TScriptHostClass* c = u->FindClass(upperName)) return c;
  }
  std::lock_guard guard(lock_);
  for (const auto& u : units_) {
    if (const TScriptHostClass* c = u->FindClass(upperName)) return c;
  }
  return nullptr;
}

}  // namespace kuv::script
