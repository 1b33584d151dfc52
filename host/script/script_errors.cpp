/*
 * Builds the Portuguese texts of script failures.
 */
#include "host/script/script_errors.h"

#include <utility>

#include "platform/text/cp1252.h"

namespace kuv {

std::string UnknownScriptNameMessage(const std::string& name) {
  return std::string("Tabela de trabalho, visão ou parâmetro desconhecido: "_w) + name;
}

// The base class is built first and reads the statement before it is moved into the member.
EStatementError::EStatementError(const std::string& reason, std::string statement)
    : EScriptError(reason + "\r\n" + statement), statement_(std::move(statement)) {}

EScriptCancelled::EScriptCancelled() : EScriptError(std::string("Execução cancelada"_w)) {}

}  // namespace kuv
