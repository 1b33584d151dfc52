#pragma once
// The finished definitions of method interfaces (as CreateForInterface makes
// them), kept per name, kind and extension choice while the source that
// handed them out reports the same generation. Entries are never changed
// after they are made: threads read them at once and copy them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kuv {

class TKUVSymbolDefs;
class TKUVInterfaceDefsSource;

using TBuildInterfaceDefs = std::function<std::unique_ptr<TKUVSymbolDefs>()>;

// The kept definitions for that interface at that generation of source, or
// build's (kept for the next call when build returns; an error is not kept).
std::shared_ptr<const TKUVSymbolDefs> CachedInterfaceDefs(std::string_view fullName, uint8_t mode,
                                                          bool applyExtensions, const TKUVInterfaceDefsSource& source,
                                                          uint64_t generation, const TBuildInterfaceDefs& build);

// Whether definitions of that interface are kept for the installed source
// at its current generation: then the interface exists.
bool InterfaceDefsKept(std::string_view fullName);

}  // namespace kuv
