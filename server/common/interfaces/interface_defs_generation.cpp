#include "server/common/interfaces/interface_defs_generation.h"

#include <atomic>

namespace kuv {

namespace {
std::atomic<uint64_t> g_generation{1};
}  // namespace

uint64_t InterfaceDefsGeneration() { return g_generation.load(std::memory_order_acquire); }

void NoteInterfaceDefsChanged() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace kuv
