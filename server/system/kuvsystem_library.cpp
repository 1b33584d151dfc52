// The system library's start when the host loads it: the shared server units
// first, then the method frame, whose shutdown runs first and chains to theirs;
// the library's base expression functions (it answers no report-model ones).
#include "dimmod/expr_base_module.h"
#include "platform/os/program_path.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/server_units.h"

namespace kuv {
namespace {
[[maybe_unused]] const bool kStarted =
    (StartServerUnits(ProgramFolder()), SystemLibStart(), RegisterExprBaseModule(), true);
}  // namespace
}  // namespace kuv
