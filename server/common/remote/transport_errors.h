#pragma once
// The failures of the transport (connections, package conversations,
// locator queries) and their fixed texts.
#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {

class EPackageError : public Exception {  // the conversation broke its rules or its link
 public:
  using Exception::Exception;
};
class ENoConnectionError : public Exception {  // no connection to the server
 public:
  using Exception::Exception;
};
class ENoDataError : public Exception {  // no answer within the time allowed
 public:
  using Exception::Exception;
};
class ERemoteFileError : public Exception {  // the server refused a file request
 public:
  using Exception::Exception;
};

inline constexpr std::string_view kProtocolErrorText = "Inconsistent package communication";
// A conversation that broke the protocol's rules.
[[noreturn]] inline void RaiseProtocolError() { throw EPackageError(std::string(kProtocolErrorText)); }
inline constexpr std::string_view kNoReceiptText = "Could not send data package (other peer did not confirm)";
inline constexpr std::string_view kTransferErrorText =
    "Erro recebendo dados do servidor.A rede pode estar temporariamente lenta ou danificada.Se o problema "
    "persistir contate o Administrador de Rede";
inline constexpr std::string_view kAnswerTimeoutText =
    "Tempo limite alcançado ao aguardando sua requisição.O servidor pode estar muito carregado.Aguarde e tente "
    "novamente.Se o problema persistir contate o Administrador do Sistema"_w;
inline constexpr std::string_view kNoConnectionText =
    "Sem conexão com o servidor.O sistema pode estar desconfigurado ou o servidor inacessível.Aguarde e tente "
    "novamente.Se o problema persistir contate o Administrador do Sistema"_w;

}  // namespace kuv
