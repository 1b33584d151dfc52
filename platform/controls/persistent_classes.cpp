/*
 * Maps class names to functions that make components, and builds a component by name for a reader.
 * Names are upper-cased both when registered and when looked up, so their case does not matter.
 */
#include "platform/controls/persistent_classes.h"

#include <map>
#include <mutex>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

struct TClassRegistry {
  std::mutex Lock;
  std::map<std::string, TComponentClass> Classes;  // by upper-case name
};

TClassRegistry& Registry() {
  static TClassRegistry registry;
  return registry;
}

}  // namespace

void RegisterClass(const std::string& className, TComponentClass cls) {
  TClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  // Registering a name again replaces its earlier class.
  registry.Classes[AnsiUpperCase(className)] = std::move(cls);
}

TComponentClass FindClass(const std::string& className) {
  // Answers a copy, so the class function is called outside the lock.
  TClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  auto it = registry.Classes.find(AnsiUpperCase(className));
  return it == registry.Classes.end() ? nullptr : it->second;
}

TComponent* ReadComponent(const std::string& className, TComponent& owner,
                          const std::function<void(TComponent&)>& readProperties) {
  TComponentClass cls = FindClass(className);
  if (!cls) throw Exception("Class " + className + " not found");
  // The owner takes the component before its properties are read, so it stays owned if reading
  // throws.
  TComponent* component = owner.Own(cls());
  // Layout waits between BeginLoading and Loaded, so properties may be read in any order without
  // half-set bounds being aligned.
  component->BeginLoading();
  if (readProperties) readProperties(*component);
  component->Loaded();
  return component;
}

}  // namespace kuv
