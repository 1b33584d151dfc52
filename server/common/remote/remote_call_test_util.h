#pragma once
// Tests only: what the remote-call tests share. Every method interface has
// the same definitions (parameters and result fields alike): NOME text of 20,
// VALOR number, TEXTO long text. The test program exports the broker
// bridge's GetContext, answering the context that SetTestServerContext gave
// the calling thread. A global environment points the program folder at a
// scratch folder whose kuvclient.ini turns REQUESTCOMPRESSION on, shortens
// the connection limits and silences the debugger output.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/common/entry/server_context.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/package_server.h"

namespace kuv::remote_test {

void SetTestServerContext(IkuvServerContext* context);

// A host context whose in-process calls the test answers (Execute): the
// method "teste.contexto" of user ana, with no log prefix, level or mode.
class TAnsweringContext : public TInterfacedObject, public IkuvServerContext {
 public:
  KUV_INTERFACED(TAnsweringContext, IkuvServerContext)
  std::string MethodName() override { return "teste.contexto"; }
  std::string UserName() override { return "ana"; }
  int32_t LinePrefix() override { return 0; }
  int32_t LogLevel() override { return 0; }
  int32_t LogMode() override { return 0; }
};

// A parameter recordset of the test interfaces with one row.
std::unique_ptr<TkuvRecordset> Params(const std::string& method, const std::string& nome, int32_t valor,
                                      const std::string& texto = {});

// The package server's side of the tests, by method name:
//   teste.eco       answers its parameters' rows
//   teste.erro      answers the error "falhou: " + NOME
//   teste.vazio     answers no data
//   teste.lento     sleeps VALOR ms, then answers like teste.eco
//   teste.grande    answers VALOR rows whose TEXTO holds 1000 bytes each
//   teste.espera    waits until Release(), then answers like teste.eco
//   teste.arquivos  answers like teste.eco with its data and index in files
//                   shared by name
//   kuvsystem.tasks.cancel  keeps its first value among the cancelled numbers, no data
//   kuvsystem.session.login  answers SESSIONKEY "K1", "K2", ... (not kept among the requests)
// Any other call whose context names no session given by a login here, or
// one ended by ExpireSessions, is answered "Sessão inválida ou expirada"
// and kept among the refused keys, not the requests.
class TTestHandler : public IkuvPackageHandler {
 public:
  struct TRequest {
    TkuvCallHeader Header;
    std::string Context;     // without the session tag
    std::string Session;     // the key the context named
    std::string Parameters;  // the recordset stream's bytes
  };

  std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                               TStream* parameters) override;

  std::vector<TRequest> Requests();
  std::vector<int32_t> Cancelled();
  // The calls of teste.espera go on.
  void Release();
  // The sessions given so far end.
  void ExpireSessions();
  // The logins answered so far, with the names and passwords they sent.
  std::vector<std::pair<std::string, std::string>> Logins();
  std::vector<std::string> Refused();
  void RecordCancel(int32_t number);
  void WaitForRelease();

 private:
  std::mutex lock_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::vector<TRequest> requests_;
  std::vector<int32_t> cancelled_;
  std::vector<std::pair<std::string, std::string>> logins_;
  std::vector<std::string> refused_;
  int32_t expired_ = 0;  // sessions up to this number are ended
};

// A package server on 127.0.0.1 with the handler; its address.
struct TTestServer {
  explicit TTestServer(int32_t keepAliveInterval = 5000);
  std::string Address() const { return "127.0.0.1:" + std::to_string(Server->Port()); }
  TTestHandler Handler;
  std::unique_ptr<TkuvPackageServer> Server;
};

// The hourly log file of the log "LOG".
std::string ReadCallLog();

// The client settings changed for a scope.
class TClientSettingsScope {
 public:
  explicit TClientSettingsScope(const std::function<void(TkuvClientSettings&)>& change);
  ~TClientSettingsScope();
  TClientSettingsScope(const TClientSettingsScope&) = delete;
  TClientSettingsScope& operator=(const TClientSettingsScope&) = delete;

 private:
  TkuvClientSettings saved_;
};

}  // namespace kuv::remote_test
