/*
 * Lets a test run a script and read back what it emitted. The emitted values collect in one
 * process-wide string, cleared before each run, so Emit(1) followed by Emit('a') answers "1|a|".
 */
#include "client/methodviews/script/script_test_probe.h"

namespace kuv::script {

std::string& ProbeOutput() {
  static std::string out;
  return out;
}

namespace {

void RegisterProbe() {
  // The static initializer runs once per process, so repeated runs do not register the unit again.
  static const bool done = [] {
    auto unit = std::make_unique<TScriptUnit>("Probe");
    unit->Declare("", "procedure Emit(const V: Variant);", [](TScriptCall& c) {
      ProbeOutput() += c.args[0].ToString() + "|";
      return Variant();
    });
    TScriptUnits::Instance().Register(std::move(unit));
    return true;
  }();
  (void)done;
}

}  // namespace

std::string RunWithProbe(const std::string& source) {
  RegisterProbe();
  ProbeOutput().clear();
  TScriptEngine engine;
  engine.AddModule("script", TScriptEngine::kLanguage);
  engine.AddCode("script", "uses dialogs, probe, sysutils;");
  engine.AddCode("script", source);
  engine.Run();
  return ProbeOutput();
}

}  // namespace kuv::script
