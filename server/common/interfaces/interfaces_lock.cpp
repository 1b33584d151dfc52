#include "server/common/interfaces/interfaces_lock.h"

#include <type_traits>

namespace kuv {

namespace {
// Set up before any code runs and never torn down (the mutex's destructor does
// nothing), so the registry's own teardown at unload can still take it.
constinit TCriticalSection g_lock;
static_assert(std::is_trivially_destructible_v<TCriticalSection>);
}  // namespace

TCriticalSection& InterfacesLock() { return g_lock; }

}  // namespace kuv
