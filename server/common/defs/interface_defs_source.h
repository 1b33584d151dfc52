#pragma once
// Where CreateForInterface finds the definitions of a method interface: the
// interface registry installs itself here when it starts. Without a source
// every interface is missing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kuv {

class TKUVCustomSymbolDefs;

class TKUVInterfaceDefsSource {
 public:
  // Receives the interface's definitions and its library's format version.
  using TCopyDefs = std::function<void(const TKUVCustomSymbolDefs& defs, uint16_t formatVersion)>;

  virtual ~TKUVInterfaceDefsSource() = default;
  // Under the registry's lock (released on every path): looks the interface
  // up by full name, raising the registry's error when it does not exist;
  // stores applyExtensions on it; hands its result-field (mode 0) or
  // parameter (mode 1) definitions to copy.
  virtual void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool applyExtensions,
                                 const TCopyDefs& copy) = 0;
  // A count that changes whenever any definition it hands out may have
  // changed (files reloaded, interfaces edited); while it stays, copies of
  // its answers may be kept. Nothing: its answers may not be kept.
  virtual std::optional<uint64_t> Generation() { return std::nullopt; }
};

// Installs the process-wide source (null uninstalls); returns the previous one.
TKUVInterfaceDefsSource* SetInterfaceDefsSource(TKUVInterfaceDefsSource* source);
TKUVInterfaceDefsSource* InterfaceDefsSource();

}  // namespace kuv
