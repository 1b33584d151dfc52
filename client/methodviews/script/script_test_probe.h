#pragma once
// A unit the script tests use to see what a script computed: Emit appends a
// value's text (and a "|") to the probe's output.
#include <string>

#include "client/methodviews/script/script_engine.h"

namespace kuv::script {

std::string& ProbeOutput();
// Compiles and runs `source` with the probe unit in use; answers what it emitted.
std::string RunWithProbe(const std::string& source);

}  // namespace kuv::script
