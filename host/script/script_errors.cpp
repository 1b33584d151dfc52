#include "host/script/script_errors.h"

#include "platform/text/cp1252.h"

namespace kuv {

std::string UnknownScriptNameMessage(const std::string& name) {
  return std::string("Tabela de trabalho, visão ou parâmetro desconhecido: "_w) + name;
}

EScriptCancelled::EScriptCancelled() : EScriptError(std::string("Execução cancelada"_w)) {}

}  // namespace kuv
