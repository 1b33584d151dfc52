#pragma once
// The messages of the user list and its logins, in Windows-1252.
#include <string>
#include <string_view>

#include "platform/text/cp1252.h"

namespace kuv {

inline constexpr std::string_view kInvalidPasswordText = "Não é possível autenticar o usuário. Senha inválida."_w;
inline constexpr std::string_view kLoginRunningText = "Login em andamento";
inline constexpr std::string_view kReservedNameText = "Não é possível utilizar a senha BRIVOX"_w;
inline constexpr std::string_view kBlankLoginText = "Usuário ou senha em branco."_w;
inline constexpr std::string_view kAccessPeriodText =
    "Não é possivel autenticar o usuário. Periodo de Acesso não permitido"_w;
inline constexpr std::string_view kWeakPasswordText =
    "A nova senha deve ter ao menos 8 caracteres e ser diferente do nome do usuário"_w;
inline constexpr std::string_view kPasswordExpiredText = "Não é possível autenticar o usuário. Senha Expirada"_w;
inline constexpr std::string_view kSignatureFailedText =
    "Não é possível acessar o usuário. Checagem de segurança falhou (os dados foram violados)"_w;

// The reserved user name, usable only while the store has no root record.
inline constexpr std::string_view kReservedUserName = "BRIVOX";
inline constexpr const char* kUserRootKey = "USERROOT=ROOT";

// "Usuário "name" não encontrado."
inline std::string UserNotFoundText(const std::string& name) {
  return std::string("Usuário \""_w) + name + std::string("\" não encontrado."_w);
}

// The storage key of a user's record in a group, and the pattern of its records in any group.
inline std::string UserRecordKey(const std::string& name, const std::string& groupPath) {
  return "USER=" + name + ";GROUP=" + groupPath;
}
inline std::string UserRecordPattern(const std::string& name) { return UserRecordKey(name, "%"); }

}  // namespace kuv
