#include "server/common/defs/interface_defs_cache.h"

#include <array>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

namespace {

struct TKeptDefs {
  const TKUVInterfaceDefsSource* Source = nullptr;
  uint64_t Generation = 0;
  std::shared_ptr<const TKUVSymbolDefs> Defs;

  bool ValidFor(const TKUVInterfaceDefsSource* source, uint64_t generation) const {
    return Defs && Source == source && Generation == generation;
  }
};

// Per upper-cased full name: a slot per kind (result fields, parameters) and
// extension choice.
using TKeptSlots = std::array<TKeptDefs, 4>;

size_t SlotOf(uint8_t mode, bool applyExtensions) { return (mode == 0 ? 0u : 2u) + (applyExtensions ? 1u : 0u); }

struct TDefsCache {
  std::shared_mutex Lock;
  std::unordered_map<std::string, TKeptSlots> Entries;
};

TDefsCache& Cache() {
  static TDefsCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const TKUVSymbolDefs> CachedInterfaceDefs(std::string_view fullName, uint8_t mode,
                                                          bool applyExtensions, const TKUVInterfaceDefsSource& source,
                                                          uint64_t generation, const TBuildInterfaceDefs& build) {
  TDefsCache& cache = Cache();
  const std::string key = AnsiUpperCase(fullName);
  const size_t slot = SlotOf(mode, applyExtensions);
  {
    std::shared_lock reading(cache.Lock);
    auto it = cache.Entries.find(key);
    if (it != cache.Entries.end() && it->second[slot].ValidFor(&source, generation)) return it->second[slot].Defs;
  }
  // Built outside the lock: building may ask for other interfaces' definitions.
  std::shared_ptr<const TKUVSymbolDefs> built = build();
  std::unique_lock writing(cache.Lock);
  // The generation was read before building: a change meanwhile leaves an entry no later call takes.
  cache.Entries[key][slot] = TKeptDefs{&source, generation, built};
  return built;
}

bool InterfaceDefsKept(std::string_view fullName) {
  TKUVInterfaceDefsSource* source = InterfaceDefsSource();
  if (source == nullptr) return false;
  const std::optional<uint64_t> generation = source->Generation();
  if (!generation) return false;
  TDefsCache& cache = Cache();
  std::shared_lock reading(cache.Lock);
  auto it = cache.Entries.find(AnsiUpperCase(fullName));
  if (it == cache.Entries.end()) return false;
  for (const TKeptDefs& kept : it->second)
    if (kept.ValidFor(source, *generation)) return true;
  return false;
}

}  // namespace kuv
