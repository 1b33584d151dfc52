#pragma once
// `kuvhost serve`: the host answers the package protocol. Each call runs as
// a request of the host on one of the package server's worker threads; the
// service locator's queries are answered for the libraries the host serves.
//
// Settings, section [SERVER] of "kuvserver.ini" beside the program:
//
//   HOST=127.0.0.1      the address listened on (0.0.0.0: every interface)
//   PORT=6015           the package protocol's port (0: one the system picks)
//   WORKERS             worker threads, each answering one call at a time;
//                       twice the processors, at least 8, unless set
//   REQUEST_TIMEOUT=30  seconds a request has to arrive whole, from its first
//                       byte (or from the connection's opening), plus one
//                       second per 64 KB that came; a connection that misses
//                       it is closed. Waiting for a request costs no worker:
//                       one thread watches every open connection.
//   RECEIPT_TIMEOUT=30  seconds a client has to send the receipt of an
//                       answer (waited for without a worker), and that a
//                       client may take nothing of a file answer (sent as
//                       the socket takes it, without a worker); a
//                       connection that misses either is closed
//   MAX_CONNECTIONS=1000  open connections; a new connection beyond them
//                       closes the one that has waited longest without a
//                       request under way, or, when none waits, its call is
//                       answered "Servidor ocupado: ..." and the connection
//                       closed once the client has read the answer. The soft limit of open files is raised to
//                       the hard one at start.
//   MAX_CONNECTIONS_PER_ADDRESS=100  connections of one client address
//                       that their clients wait on: from the opening until
//                       the answer is written, and again from the first byte
//                       of the next request (0: no cap; a terminal server
//                       brings many users from one address); beyond them as
//                       above, busy. A connection back from its answer counts
//                       only against MAX_CONNECTIONS
//   MAX_REQUEST_BYTES=268435456  context and parameter bytes of one call; a
//                       larger call is refused with "Requisição de N bytes
//                       excede o limite ..." before any of it is kept
//                       (requests are kept in a temporary file, not memory)
//   SESSION_IDLE=30     minutes a session may stay idle before it ends
//   MAX_SESSIONS_PER_USER=50  live sessions of one user (0: no cap); a
//                       login beyond them ends the user's session idle the
//                       longest (whose calls are then refused with "sessão
//                       encerrada: limite de sessões do usuário"), or is
//                       refused with "Não é possível abrir outra sessão:
//                       ..." when all of them run a call
//   LIBRARIES=a;b       libraries answered for besides the interface library
//                       files beside the program and "kuvsystem" (the
//                       libraries of the loaded method libraries' names)
//   FILES=files         the folder whose files the module update loader
//                       fetches (host_file_server.h); relative to the program
//   LOCATOR=0           1: also answer the locator's broadcasts
//   LOCATOR_PORT=6015   the UDP port of those broadcasts (0: one the system picks)
//   IDLE_TRIM=5         seconds without a call, after the last one ended,
//                       before the server gives back the memory its calls
//                       left free (idle_trim.h; 0: never)
//
// The caller: "kuvsystem.session.login" (NAME, PASSWORD, WORKSTATION) is
// answered here, as a request of the host itself (no task, no journal row),
// with SESSIONKEY, USER and GROUP. Every failed login gets the same text,
// "Não é possível autenticar o usuário. Senha inválida.", whatever failed
// (an unknown user, a wrong password, a damaged or foreign record); the
// permitted hours and the expiry are told only once the password is right.
// A failed login is answered a second later, and failures in a row of one
// name or one client address hold the answers back longer (login_throttle.h),
// the connection waiting without a worker. Each refused login is written to
// the log "KUVHOST_LOGIN" with the user name and the client address (never
// the password). Every other call names the key
// in its context (session_context.h) and runs as the session's user and
// group, whatever else its context says; the tag is taken out before the
// method sees the context text. A call of no live session is refused with
// "Sessão inválida ou expirada" before any method runs. File requests and
// locator queries need no session. "kuvsystem.session.changepassword" (OLD,
// NEW) changes the session's user's own password: a wrong OLD counts as a
// failed login of the user's name from the client's address (held back
// alike, logged to "KUVHOST_LOGIN" as "Troca de senha recusada"). host_sessions.h tells
// when sessions end; each session's calls are its own, listed and
// cancelled by its number. The protocol is not encrypted: passwords and
// session keys travel in the clear, hence HOST stays on loopback unless a
// tunnel brings the remote clients.
//
// Connections closed for a failure (a protocol error, a time-out, a reset,
// a refusal) are written to the log "KUVHOST_SERVER", at most once a minute
// per client address, with the number of those held back.
//
// "kuvsystem.tasks.cancel" (its first value: the request number of a call
// running here, the task list's REQUESTID) is answered here, as the method
// "TASKS.Cancel" would be: only the call's user or an administrator may
// cancel it; the call then ends with "Execução cancelada".
//
// "kuvsystem.mail.send" (no values) runs one pass of the mail sender over
// this host's queue (mail/mail_sender.h), as `kuvhost send-mail` does where
// no server holds the database: only the scheduler's user ([REPORTS]
// SCHEDULE_USER) and administrators may ("Acesso negado:
// kuvsystem.mail.send"); it fails, naming how many, when any message failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_file_server.h"
#include "server/common/entry/idle_trim.h"
#include "host/host_sessions.h"
#include "host/login_throttle.h"
#include "host/peer_log_limiter.h"
#include "host/session_revocations.h"
#include "server/common/remote/package_server.h"

namespace kuv {

class TCustomIniFile;
class THost;
class TLocatorBroadcastListener;
class TLocatorResponder;

// How the host logs callers in. Login raises the login's message, or
// answers the caller; ChangePassword raises when the old password is wrong.
struct THostLogin {
  std::function<THostCaller(THost& host, const std::string& name, const std::string& password)> Login;
  std::function<void(THost& host, const std::string& name, const std::string& oldPassword,
                     const std::string& newPassword)>
      ChangePassword;
};

struct THostServerSettings {
  TPackageServerSettings Package;  // Host, Port and Workers from the settings
  int32_t SessionIdle = 30;        // minutes
  int32_t MaxSessionsPerUser = 50;  // 0: no cap
  std::vector<std::string> Libraries;
  std::string FilesFolder;  // empty: the program folder + "files"
  bool Locator = false;
  uint16_t LocatorPort = 0;
  int32_t IdleTrim = 5;  // seconds; 0: never
};

// Raises "Valor inválido em [SERVER] <KEY>: <text>" for a number that is
// not one or out of its range.
THostServerSettings ReadHostServerSettings(TCustomIniFile& ini);
// From "kuvserver.ini" in the program folder (defaults when it is absent).
THostServerSettings LoadHostServerSettings();

class THostServer : public IkuvPackageHandler {
 public:
  // Listens at once (raising when it cannot) and starts serving.
  THostServer(THost& host, THostServerSettings settings, THostLogin login);
  // Stop.
  ~THostServer() override;
  THostServer(const THostServer&) = delete;
  THostServer& operator=(const THostServer&) = delete;

  uint16_t Port() const;
  // Where clients reach it: host:port.
  std::string Address() const;
  // The broadcast listener's port; 0 without one.
  uint16_t LocatorPort() const;
  // Cancels the calls running here, then stops accepting connections, lets
  // the conversations end and joins the workers.
  void Stop();

  // Whether the locator's answer names this server for the library.
  bool Serves(const std::string& library) const;

  std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                               TStream* parameters) override;
  std::unique_ptr<IkuvPackageCall> ReadRequestFrom(const std::string& peer, const TkuvCallHeader& header,
                                                   TStream& context, TStream* parameters) override;
  std::string LocatorQuery(const std::string& query) override;
  // The module update loader's requests, from the files folder.
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string& requests) override;
  void ConnectionFailed(const std::string& peer, const std::string& message) override;

 private:
  class TMethodCall;          // a method or transaction of the host
  class TCancelCall;          // "kuvsystem.tasks.cancel"
  class TSendMailCall;        // "kuvsystem.mail.send"
  class TLoginCall;           // "kuvsystem.session.login"
  class TChangePasswordCall;  // "kuvsystem.session.changepassword"
  class TRefusedCall;         // a call of no live session
  struct TCallEntry {
    int32_t RequestNumber;
    int32_t Session;
  };

  // The call of a request, its context taken over.
  std::unique_ptr<IkuvPackageCall> PrepareCall(const std::string& peer, const TkuvCallHeader& header,
                                               std::string contextText, TStream* parameters);
  // A wrong password (what: the log's words for it) of name from peer:
  // counted by the throttle and written to the login log.
  void GuessFailed(const char* what, const std::string& name, const std::string& peer);
  // The list of running calls.
  void Enter(const TCallEntry& entry);
  void Leave(const TCallEntry& entry);
  // Announces address (empty: the one the client named, or for broadcasts
  // the machine's name with port).
  std::shared_ptr<TLocatorResponder> NewResponder(const std::string& address, uint16_t port) const;

  THost& host_;
  const THostServerSettings settings_;
  const THostFileServer files_;
  const THostLogin login_;
  TSessionRevocations revocations_;  // by the user commands and the other hosts of the installation
  TLoginThrottle throttle_;
  std::shared_ptr<TLocatorResponder> responder_;  // for locator servers' queries
  std::mutex lock_;
  std::vector<TCallEntry> running_;
  TIdleTrim idle_trim_;
  std::unique_ptr<TkuvPackageServer> server_;
  std::unique_ptr<TLocatorBroadcastListener> listener_;
  TPeerLogLimiter failure_log_;
};

}  // namespace kuv
