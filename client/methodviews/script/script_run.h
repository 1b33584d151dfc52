#pragma once
// One run of a compiled script: its global variables, the frames of the
// routines being called, the named objects it sees and the objects it owns
// (freed when the run ends).
#include <memory>
#include <vector>

#include "client/methodviews/script/script_nodes.h"

namespace kuv::script {

class TScriptRun {
 public:
  TScriptRun(const TScriptProgram& program, std::vector<Variant> objects);
  TScriptRun(const TScriptRun&) = delete;
  TScriptRun& operator=(const TScriptRun&) = delete;

  // Runs the statements outside routines, in order.
  void RunMain();

  Variant& Global(int slot) { return globals_[static_cast<size_t>(slot)]; }
  Variant& Local(int slot) { return frames_.back()[static_cast<size_t>(slot)]; }
  const Variant& NamedObject(int slot) const { return objects_[static_cast<size_t>(slot)]; }

  // Calls a script routine; the values of var parameters come back in args.
  Variant Call(const TScriptRoutine& routine, std::vector<Variant>& args);

  void Own(std::shared_ptr<void> object) { owned_.push_back(std::move(object)); }

 private:
  const TScriptProgram& program_;
  std::vector<std::shared_ptr<void>> owned_;  // outlives the values that point into it
  std::vector<Variant> globals_;
  std::vector<Variant> objects_;
  std::vector<std::vector<Variant>> frames_;
};

}  // namespace kuv::script
