#pragma once
// Where a cube renderer keeps a built cube: "mdreports/" under the program
// folder, one file per cube name and caller, so that a cube built for one
// caller (whose query may read what only that caller may) is never handed
// to another.
#include <string>

namespace kuv::Reports {

struct TCubeCaller {
  std::string Group;
  std::string User;
};

// The group and user of the current request; empty outside one.
TCubeCaller CurrentCubeCaller();
// Letters, digits, "{", "}", "-" and "_" only; raises "Nome de cubo inválido: " + name.
void CheckCubeName(const std::string& name);
// folder + name + "." + the first 16 hex digits of SHA-256 over the group,
// a zero byte and the user + ".cubedata.tmp".
std::string CubeFileName(const std::string& folder, const std::string& name, const TCubeCaller& caller);
// ProgramFolder() + "mdreports/".
std::string CubeFolder();

}  // namespace kuv::Reports
