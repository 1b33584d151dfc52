#pragma once
// Tests and benchmarks only: a data-object library for the data-edit provider.
#include <string>

#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_lib.h"

namespace kuv {

// cadastros.kuv: the data object clientes.Cadastro links clientes.Registro,
// whose remarks list its action methods (one by its full name, one of
// another prefix, one without the attribute byte); fornecedores.Cadastro
// has an insert method only; produtos.Cadastro has no action at all.
inline void WriteCadastros(const std::string& path) {
  TKUVInterfaceLib library;
  library.StartNewFile(path);
  auto method = [&library](const char* prefix, const char* name, uint8_t kind, const char* caption, bool keyParam,
                           uint8_t attribute) -> TKUVInterface& {
    TKUVInterface& intf = library.NewInterface(prefix, name, kind);
    intf.SetCaption(caption);
    intf.SetAttribute1(attribute);
    intf.NewParam("NOME").SetDataType('A');
    if (keyParam) intf.NewParam("CODIGO").SetDataType('+');
    return intf;
  };
  method("clientes", "Cadastro", 5, "", false, 0).SetLinkName("clientes.Registro");
  method("clientes", "Registro", 9, "", true, 1)
      .SetRemarks("clientes.Cadastro.Insere\ncadastros.clientes.Cadastro.Altera\nclientes.Cadastro.Exclui\n"
                  "clientes.Cadastro.Lista\nclientes.Outro.Insere\nclientes.Cadastro.Oculta");
  method("clientes.Cadastro", "Insere", 1, "Inclui Cliente", true, 1);
  method("clientes.Cadastro", "Altera", 2, "Altera Cliente", true, 1);
  method("clientes.Cadastro", "Exclui", 3, "", true, 1);
  method("clientes.Cadastro", "Lista", 5, "Lista", false, 1);
  method("clientes.Cadastro", "Oculta", 5, "Oculta", false, 0);
  method("clientes.Outro", "Insere", 1, "Outro", true, 1);
  method("fornecedores", "Cadastro", 5, "", false, 0).SetLinkName("fornecedores.Registro");
  method("fornecedores", "Registro", 9, "", true, 0).SetRemarks("fornecedores.Cadastro.Insere");
  method("fornecedores.Cadastro", "Insere", 1, "Inclui", true, 1);
  method("produtos", "Cadastro", 5, "", false, 0);
  library.SaveToFile();
}

}  // namespace kuv
