#pragma once
// Tests only: the interfaces that the tests of defaults, before-post checks
// and record views know. "teste.Item" (a record type) has PRODUTO A 10 and
// QUANTIDADE N as parameters and result fields; "teste.Pedido" has PEDIDO N
// and ITENS R (teste.Item) alike; every other name is unknown.
#include <stdexcept>
#include <string>

#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::test {

class TRulesTestInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    if (AnsiSameText(fullName, "teste.Item")) {
      defs.SetDefName("teste.Item");
      defs.AddSymbol("PRODUTO").SetDataType('A');
      defs.SymbolByName("PRODUTO").SetSize(10);
      defs.AddSymbol("QUANTIDADE").SetDataType('N');
    } else if (AnsiSameText(fullName, "teste.Pedido")) {
      defs.SetDefName("teste.Pedido");
      defs.AddSymbol("PEDIDO").SetDataType('N');
      defs.AddSymbol("ITENS").SetDataType('R');
      defs.SymbolByName("ITENS").SetTypeName("teste.Item");
    } else {
      throw Exception("Interface " + std::string(fullName) + " not found");
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

// Installs the interfaces for a test's life.
class TRulesTestInterfacesScope {
 public:
  TRulesTestInterfacesScope() : previous_(SetInterfaceDefsSource(&source_)) {}
  ~TRulesTestInterfacesScope() { SetInterfaceDefsSource(previous_); }

 private:
  TRulesTestInterfaces source_;
  TKUVInterfaceDefsSource* previous_;
};

}  // namespace kuv::test
