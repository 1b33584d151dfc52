#include "server/common/interfaces/interface_symbol_defs.h"

#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/interfaces/interface_lib.h"

namespace kuv {

TKUVInterfaceSymbolDefs::TKUVInterfaceSymbolDefs(TKUVInterface& owner, uint8_t kind)
    : TKUVCustomSymbolDefs(kind), owner_(owner) {}

std::string TKUVInterfaceSymbolDefs::GetName() const { return owner_.FullName(); }

std::string TKUVInterfaceSymbolDefs::GetNamespace() const { return owner_.Library().Namespace(); }

uint16_t TKUVInterfaceSymbolDefs::GetVersion() const { return owner_.GetVersion(); }

uint8_t TKUVInterfaceSymbolDefs::GetMethodKind() const { return owner_.Kind(); }

void TKUVInterfaceSymbolDefs::Changed() { NoteInterfaceDefsChanged(); }

std::string TKUVInterfaceSymbolDefs::GetCaption() const {
  if (Kind() == kResultKind) {
    std::string resultType = owner_.GetResultType();
    if (!resultType.empty()) return resultType;
  }
  return DefName();
}

}  // namespace kuv
