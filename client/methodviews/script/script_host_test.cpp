/*
 * Runs scripts against a lent C++ object and checks what they change and emit. HostUnit registers
 * the test's classes and routines once per process; RunOn builds a new engine for each script,
 * lends it the target as Obj and leaves the emitted values in ProbeOutput, each followed by a bar.
 * That output and the count of freed objects are shared by the tests, so they are reset before a
 * run whose result is checked.
 */
#include <gtest/gtest.h>

#include "client/methodviews/script/script_run.h"
#include "client/methodviews/script/script_test_probe.h"

namespace kuv::script {
namespace {

// A lent class reached through a second base, so calling its methods on the
// derived object needs the pointer cast the registration records.
struct TPadding {
  virtual ~TPadding() = default;
  int64_t pad = 7;
};
struct TCounter {
  virtual ~TCounter() = default;
  int count = 0;
  std::string name;
};
struct TNamedCounter : TPadding, TCounter {
  std::map<std::string, int> items{{"k", 42}};
};

int g_freed = 0;
struct TRunOwned {
  ~TRunOwned() { ++g_freed; }
  int value = 5;
};

const TScriptUnit& HostUnit() {
  // A static initializer, because the registry refuses a second unit of the same name.
  static const TScriptUnit& unit = [] () -> const TScriptUnit& {
    auto u = std::make_unique<TScriptUnit>("HostTest");
    TScriptHostClass& counter = u->AddRootClass("TCounter");
    u->Declare("TCounter", "procedure   Bump;virtual;", [](TScriptCall& c) {
      // A static_cast from void* adjusts nothing, so self must already point at the TCounter part;
      // for a TNamedCounter the cast recorded by AddClass below sees to that.
      ++static_cast<TCounter*>(c.self)->count;
      return Variant();
    });
    u->Declare("TCounter", "function TCounter_GetCount: Integer;",
               [](TScriptCall& c) { return Variant(static_cast<TCounter*>(c.self)->count); });
    u->Declare("TCounter", "function TCounter_GetName:string;",
               [](TScriptCall& c) { return Variant(static_cast<TCounter*>(c.self)->name); });
    u->Declare("TCounter", "procedure TCounter_SetName(Value: string);", [](TScriptCall& c) {
      static_cast<TCounter*>(c.self)->name = c.args[0].ToString();
      return Variant();
    });
    u->Declare("TCounter", "property Count: Integer read TCounter_GetCount;");
    u->Declare("TCounter", "property Name: String read TCounter_GetName write TCounter_SetName;");
    u->AddClass<TNamedCounter, TCounter>("TNamedCounter", counter);
    u->Declare("TNamedCounter", "function TNamedCounter_GetItem(Index: string):Variant;", [](TScriptCall& c) {
      auto& items = static_cast<TNamedCounter*>(c.self)->items;
      auto it = items.find(c.args[0].ToString());
      // An unknown key gives Null, which a script can test with VarIsNull.
      return it == items.end() ? Variant::Null() : Variant(it->second);
    });
    u->Declare("TNamedCounter", "property Items[const Index:String]:Variant read TNamedCounter_GetItem;");
    TScriptHostClass& owned = u->AddRootClass("TRunOwned");
    u->Declare("TRunOwned", "function TRunOwned_GetValue: Integer;",
               [](TScriptCall& c) { return Variant(static_cast<TRunOwned*>(c.self)->value); });
    u->Declare("TRunOwned", "property Value: Integer read TRunOwned_GetValue;");
    u->Declare("", "function MakeOwned(const Tag: string; var Made: TRunOwned): Boolean;", [&owned](TScriptCall& c) {
      auto object = std::make_shared<TRunOwned>();
      // The wrapper gets no keep, so it does not own the object; the run does, through Own on the
      // next line.
      c.args[1] = MakeScriptObject(owned, object.get());
      c.run.Own(object);
      return Variant(true);
    });
    return TScriptUnits::Instance().Register(std::move(u));
  }();
  return unit;
}

void RunOn(TNamedCounter& target, const std::string& source) {
  HostUnit();
  TScriptEngine engine;
  engine.AddModule("script", "PAXPASCAL");
  engine.AddCode("script", "uses hosttest, probe, sysutils;");
  engine.AddCode("script", source);
  const TScriptHostClass* cls = HostUnit().FindClass("TNAMEDCOUNTER");
  // The address must be that of the whole TNamedCounter, since the class's upward cast starts from
  // that type.
  engine.AddObject("Obj", *cls, &target);
  ProbeOutput().clear();
  RunWithProbe("");  // registers the probe unit
  // Cleared again after the probe's own run, so that only this script's values are compared.
  ProbeOutput().clear();
  engine.Run();
}

TEST(ScriptHost, MethodsAndPropertiesReachTheObjectThroughItsClassAndAncestors) {
  TNamedCounter target;
  RunOn(target, "Obj.Bump; Obj.Bump(); Obj.Name := 'novo'; Emit(Obj.Count); Emit(Obj.Name); Emit(Obj.Items['k']);"
                "Emit(VarIsNull(Obj.Items['z']));");
  EXPECT_EQ(target.count, 2);
  EXPECT_EQ(target.name, "novo");
  EXPECT_EQ(ProbeOutput(), "2|novo|42|True|");
}

TEST(ScriptHost, AnUnknownMemberOfAKnownClassIsACompileError) {
  TNamedCounter target;
  try {
    RunOn(target, "Obj.Bump;\nObj.Missing := 1;");
    FAIL();
  } catch (const EScriptCompileError& e) {
    EXPECT_EQ(e.Message(), "Line 3, column 5: Undeclared identifier: 'Missing'");
  }
  // Bump stands before the bad statement, so a count of zero shows that the error was found before
  // anything ran.
  EXPECT_EQ(target.count, 0);
  EXPECT_THROW(RunOn(target, "Obj.Count := 3;"), Exception);  // no writer
}

TEST(ScriptHost, VarParametersOfNativeRoutinesComeBackAndRunOwnedObjectsDieWithTheRun) {
  TNamedCounter target;
  g_freed = 0;
  RunOn(target, "var o: TRunOwned; begin if MakeOwned('x', o) then Emit(o.Value); Emit(o = nil) end.");
  EXPECT_EQ(ProbeOutput(), "5|False|");
  // RunOn has returned and its engine is gone, so the run's object must have been destroyed
  // exactly once by now.
  EXPECT_EQ(g_freed, 1);
  EXPECT_THROW(RunOn(target, "var o: TRunOwned; begin Emit(o.Value) end."), Exception);  // nil
}

TEST(ScriptHost, AUnitKeepsItsDeclarationsAsRegisteredAndRefusesATwin) {
  const auto& texts = HostUnit().Declarations();
  ASSERT_FALSE(texts.empty());
  // Front and back depend on the order in HostUnit: a declaration added at either end changes the
  // expected texts.
  EXPECT_EQ(texts.front(), "procedure   Bump;virtual;");
  EXPECT_EQ(texts.back(), "function MakeOwned(const Tag: string; var Made: TRunOwned): Boolean;");
  EXPECT_THROW(TScriptUnits::Instance().Register(std::make_unique<TScriptUnit>("HOSTTEST")), Exception);
  TScriptUnit bad("Bad");
  EXPECT_THROW(bad.Declare("", "property X: Integer read Y;"), Exception);
  // Declare parses the heading before it looks at the body, so this fails as a compile error.
  EXPECT_THROW(bad.Declare("", "procedure P(", [](TScriptCall&) { return Variant(); }), EScriptCompileError);
}

}  // namespace
}  // namespace kuv::script
