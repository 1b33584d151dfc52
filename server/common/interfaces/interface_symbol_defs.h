#pragma once
// TKUVInterfaceSymbolDefs: the result-field (Kind 0) or parameter (Kind 1)
// definitions of one method interface. Its name, namespace, version, method
// kind and caption are those of the interface.
#include <cstdint>
#include <string>

#include "server/common/defs/custom_symbol_defs.h"

namespace kuv {

class TKUVInterface;

class TKUVInterfaceSymbolDefs : public TKUVCustomSymbolDefs {
 public:
  TKUVInterfaceSymbolDefs(TKUVInterface& owner, uint8_t kind);

  // Namespace + "." + the interface's name.
  std::string GetName() const override;
  std::string GetNamespace() const override;
  // The interface's version (its header is read when the index lacks it).
  uint16_t GetVersion() const override;
  uint8_t GetMethodKind() const override;
  // For result fields of an interface with a ResultType: that name;
  // otherwise DefName.
  std::string GetCaption() const override;

  TKUVInterface& Interface() const { return owner_; }

 private:
  void Changed() override;

  TKUVInterface& owner_;
};

}  // namespace kuv
