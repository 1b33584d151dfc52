// The system library's start when the host loads it: the shared server units
// first, then the method frame, whose shutdown runs first and chains to theirs.
#include "platform/os/program_path.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/server_units.h"

namespace kuv {
namespace {
[[maybe_unused]] const bool kStarted = (StartServerUnits(ProgramFolder()), SystemLibStart(), true);
}  // namespace
}  // namespace kuv
