#include "server/common/defs/symbol_defs.h"

#include <string>

#include "server/common/defs/interface_defs_cache.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_names.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

std::unique_ptr<TKUVSymbolDefs> BuildForInterface(TKUVInterfaceDefsSource& source, std::string_view fullName,
                                                  uint8_t mode, bool applyExtensions) {
  auto defs = std::make_unique<TKUVSymbolDefs>(mode);
  source.WithInterfaceDefs(fullName, mode, applyExtensions,
                           [&defs](const TKUVCustomSymbolDefs& interfaceDefs, uint16_t formatVersion) {
                             defs->SetFormatVersion(formatVersion);
                             defs->Assign(interfaceDefs);
                           });
  defs->SetDefName(QualifyName(defs->Namespace(), defs->DefName()));
  return defs;
}

}  // namespace

std::unique_ptr<TKUVSymbolDefs> TKUVSymbolDefs::CreateForInterface(std::string_view fullName, uint8_t mode,
                                                                   bool applyExtensions) {
  TKUVInterfaceDefsSource* source = InterfaceDefsSource();
  // Without a registry no interface exists: the registry's own error.
  if (source == nullptr) throw TKUVInterfaceError(std::string("Interface não encontrada:"_w) + std::string(fullName));
  const std::optional<uint64_t> generation = source->Generation();
  if (!generation) return BuildForInterface(*source, fullName, mode, applyExtensions);
  // A copy of the kept definitions: the registry's lock and lookup stay out of every call.
  std::shared_ptr<const TKUVSymbolDefs> kept =
      CachedInterfaceDefs(fullName, mode, applyExtensions, *source, *generation,
                          [&] { return BuildForInterface(*source, fullName, mode, applyExtensions); });
  auto defs = std::make_unique<TKUVSymbolDefs>(mode);
  defs->SetFormatVersion(kept->FormatVersion());
  defs->Assign(*kept);
  return defs;
}

}  // namespace kuv
