// Units that initialize themselves when a method library loads, whether or
// not the library's own code refers to them. Linked from static archives, a
// unit's object file would otherwise be left out, and its initialization
// with it. Only method libraries link this file.
#include <memory>

#include "server/common/interfaces/interfaces.h"
#include "server/common/loader/loader_unit.h"
#include "server/common/objects/library_synchronizer.h"

namespace kuv {
namespace {

// The interface registry installs itself as the source of interface
// definitions (recordsets load their schemas through it).
[[maybe_unused]] TKUVInterfaces& (*const kInterfaceRegistry)() = &KuvInterfacesInstance;

// Outside the server the module update loader brings interface library
// files up to date before they are opened.
[[maybe_unused]] const bool kModuleLoader = (InstallModuleLoader(), true);

// The host's thread that loads the library becomes its main thread, and the
// calls handed to it run in the host's main loop; freed when the library
// unloads.
const std::unique_ptr<TLibrarySynchronizer> kLibrarySynchronizer = StartLibrarySynchronizer();

}  // namespace
}  // namespace kuv
