#pragma once
// Tests only: what the test extension module (quillomar_clientes_teste.mfe,
// built again as the editor module editorteste.mfe) lets a test see. The
// module makes a frame extension and an editor module;
// every object of the module answers IMFETestLog with the calls its objects
// received, one line each:
//   CreateHandler <transaction>
//   CreateEditor <reference> in a frame|without a frame   (answers a handler)
//   FieldInfo <field>        hides UF, relabels NOME "Nome do cliente"
//   DataChange <field>       hides the field (the frame drops that) and
//                            upper-cases the value of CIDADE
//   LookupButton <field>     fails with "botão recusado" on the field ERRO
//   Post <count>
//   FieldsLoaded <count> <message of GetItemByName("NAOEXISTE")>
#include <string>

#include "platform/core/interface.h"

namespace kuv {

struct IMFETestLog : IInterface {
  static constexpr TGUID IID{0x3B8E71A2, 0x64C0, 0x4F3D, {0x8E, 0x21, 0x57, 0xA9, 0x0C, 0x4D, 0x12, 0x6B}};
  virtual std::u16string Calls() = 0;
  virtual void ClearCalls() = 0;
};

}  // namespace kuv
