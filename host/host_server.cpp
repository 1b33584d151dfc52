/*
 * Serves the host's methods to network callers through the package server, with settings read from
 * the [SERVER] section. PrepareCall turns each request into a call object: a login needs no
 * session, anything else must first enter the one its context names or becomes a call that only
 * throws. The call object holds its session while Execute works and WriteAnswer gives rows or no
 * data. Method calls are listed in running_ under lock_, so that Stop can cancel them before it
 * stops the package server. Logins and password changes share one throttle, which sets how long
 * their answers are held back.
 */
#include "host/host_server.h"

#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <charconv>
#include <optional>

#include "host/host.h"
#include "host/answer_rows.h"
#include "host/call_parameters.h"
#include "host/datasource/disk_room.h"
#include "host/host_services.h"
#include "host/host_transactions.h"
#include "host/mail/mail_sender.h"
#include "host/recordset_call.h"
#include "host/script/script_rows.h"
#include "platform/config/ini_file.h"
#include "platform/core/stream_rest.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/stored_value.h"
#include "reports/schedule/schedule_caller.h"
#include "reports/schedule/schedule_settings.h"
#include "server/common/config/server_settings_file.h"
#include "server/common/config/server_workers.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/log/log_files.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/locator_responder.h"
#include "server/common/remote/locator_texts.h"
#include "server/common/remote/remote_error.h"
#include "server/common/remote/server_address.h"
#include "server/common/remote/session_context.h"
#include "server/common/streams/tag_bag.h"
#include "server/common/security/users/user_messages.h"

namespace kuv {

namespace {

constexpr const char* kSection = "SERVER";
// The library of the host's own services ("kuvsystem.tasks.cancel").
constexpr const char* kSystemLibrary = "kuvsystem";
constexpr const char* kServerLog = "KUVHOST_SERVER";
constexpr std::string_view kSendMailMethod = "kuvsystem.mail.send";
constexpr int32_t kMaxWorkers = 1024;
constexpr int32_t kMaxRequestTimeout = 3600;
constexpr int32_t kMaxConnections = 1000000;

// A whole number within [min, max]; the default when the key is absent or empty.
int32_t ReadBounded(TCustomIniFile& ini, const char* key, int32_t defaultValue, int32_t min, int32_t max) {
  std::string text = ini.ReadString(kSection, key, "");
  if (text.empty()) return defaultValue;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text has to be the number: "30s" stops before the end and "+30" is no number to
  // from_chars, so both throw, as does a value too large for int32_t. A bad setting is thus
  // reported and not replaced by the default.
  if (error != std::errc() || stop != end || value < min || value > max)
    throw Exception(std::string("Valor inválido em [SERVER] "_w) + key + ": " + text);
  return value;
}

// The text "a; b;;" gives "a" and "b": spaces around an item are cut and empty items dropped.
// Without a further semicolon, end becomes the text's size, so start moves past it and the loop
// ends.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string item = text.substr(start, end - start);
    // For an item of spaces alone the search gives npos and the whole item is erased; the next
    // line then adds 1 to npos, which wraps to 0, and erases from the start of an already empty
    // string.
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

// Each open connection takes a file: the soft limit goes up to the hard one.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // A limit that cannot be read or raised stops nothing: the server goes on with the one it has.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

bool IsLoopback(const std::string& host) {
  return host.starts_with("127.") || AnsiSameText(host, "localhost") || host == "::1" || host == "[::1]";
}

// In minutes: 7 * 24 * 60 = 10080, one week.
constexpr int32_t kMaxSessionIdle = 7 * 24 * 60;
constexpr const char* kLoginLog = "KUVHOST_LOGIN";

// Failures told only to whoever knows the password; any other failure of a
// login gets the one text, so that user names cannot be listed.
bool TellsTheRightPassword(const std::string& text) {
  return text == kAccessPeriodText || text == kPasswordExpiredText;
}

// The user list's verdicts on a login; any other failure is the store's (a
// database that cannot be read or written), which says nothing of the
// password and so counts no failure.
bool IsLoginVerdict(const std::string& text) {
  for (std::string_view verdict : {kInvalidPasswordText, kBlankLoginText, kReservedNameText, kSignatureFailedText,
                                   kLoginRunningText})
    if (text == verdict) return true;
  // This text carries the user's name between quotes, so it cannot be compared whole. Built with
  // an empty name and cut just after its first quote, it gives a beginning and an end that must
  // both match, whatever name stands between them.
  const std::string notFound = UserNotFoundText("");
  const size_t name = notFound.find('"') + 1;
  return text.starts_with(notFound.substr(0, name)) && text.ends_with(notFound.substr(name));
}

// What the client is told when the user store fails. The cause itself goes to the log in
// CheckPassword; of it only a full disk is passed on.
std::string StoreFaultText(const std::string& text) {
  return std::string("Não é possível autenticar o usuário. Cadastro de usuários indisponível"_w) +
         (TellsADiskFull(text) ? ": disco cheio" : "");
}

// A password's failure that tells nothing of it: the new one refused by its rule.
bool RefusesOnlyTheNewPassword(const std::string& text) { return text == kWeakPasswordText || text == kBlankLoginText; }

// A name from a client as the log shows it: a line of its own, of bounded length.
std::string LoggedName(const std::string& name) {
  constexpr size_t kMostShown = 64;
  std::string shown = name.substr(0, kMostShown);
  // The cast matters where char is signed: an accented letter such as 0xE9 would be negative,
  // count as less than 0x20 and turn into a question mark.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name.size() > kMostShown ? shown + "..." : shown;
}

// A value of a call as text (a long text arrives as a stream); empty when absent or null.
std::string NamedText(const THostValues& values, const char* name) {
  // The first value of that name decides, even when it is null; a later one of the same name is
  // not looked at.
  for (const auto& [n, v] : values)
    if (AnsiSameText(n, name)) return v.IsNull() ? std::string() : ValueText(v);
  return {};
}

// Secrets do not outlive their use in this process's memory.
void WipeSecret(std::string& secret) {
  // A plain memset may be dropped by the compiler when the memory is not read again;
  // explicit_bzero is not. It has to come before clear, after which the size is 0 and nothing
  // would be overwritten.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

// --- settings ---------------------------------------------------------------

THostServerSettings ReadHostServerSettings(TCustomIniFile& ini) {
  THostServerSettings s;
  s.Package.Host = ini.ReadString(kSection, "HOST", s.Package.Host);
  s.Package.Port = static_cast<uint16_t>(ReadBounded(ini, "PORT", kDefaultServerPort, 0, 65535));
  s.Package.Workers = ReadBounded(ini, "WORKERS", DefaultServerWorkers(), 1, kMaxWorkers);
  // The file gives seconds and the package server takes milliseconds: the default 30 becomes
  // 30000, and the largest, 3600, becomes 3600000, which still fits int32_t.
  s.Package.RequestTimeout = ReadBounded(ini, "REQUEST_TIMEOUT", 30, 1, kMaxRequestTimeout) * 1000;
  s.Package.ReceiptTimeout = ReadBounded(ini, "RECEIPT_TIMEOUT", 30, 1, kMaxRequestTimeout) * 1000;
  s.Package.MaxConnections = ReadBounded(ini, "MAX_CONNECTIONS", 1000, 1, kMaxConnections);
  s.Package.MaxConnectionsPerAddress = ReadBounded(ini, "MAX_CONNECTIONS_PER_ADDRESS", 100, 0, kMaxConnections);
  // The default is 256 << 20 = 268435456 bytes; the upper bound is the most that ReadBounded's
  // int32_t can hold.
  s.Package.MaxRequestBytes = ReadBounded(ini, "MAX_REQUEST_BYTES", 256 << 20, 1, INT32_MAX);
  s.SessionIdle = ReadBounded(ini, "SESSION_IDLE", 30, 1, kMaxSessionIdle);
  s.MaxSessionsPerUser = ReadBounded(ini, "MAX_SESSIONS_PER_USER", 50, 0, kMaxConnections);
  s.Libraries = SplitList(ini.ReadString(kSection, "LIBRARIES", ""));
  std::string files = ini.ReadString(kSection, "FILES", "");
  // Left empty, FilesFolder stays as it was, and the server's constructor falls back to "files" in
  // the program's folder.
  if (!files.empty()) s.FilesFolder = ProgramRelativePath(files);
  // Off unless the key is 1; a value other than 0 or 1 throws in ReadBounded.
  s.Locator = ReadBounded(ini, "LOCATOR", 0, 0, 1) == 1;
  s.LocatorPort = static_cast<uint16_t>(ReadBounded(ini, "LOCATOR_PORT", TLocatorNetwork{}.Port, 0, 65535));
  s.IdleTrim = ReadBounded(ini, "IDLE_TRIM", s.IdleTrim, 0, kMaxRequestTimeout);
  return s;
}

THostServerSettings LoadHostServerSettings() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  return ReadHostServerSettings(ini);
}

// --- calls ------------------------------------------------------------------

namespace {

// The rows of a call's answer, with their definitions.
void WriteRowsAnswer(TkuvPackageAnswer& answer, TkuvRecordset& rows) {
  // The callback refers to rows without owning them. A login's rows last only as long as its
  // WriteAnswer, so the callback must not be kept for later.
  answer.WriteRows(rows.RecordCount(), [&rows](TStream& stream) {
    rows.SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(true, false, false)));
  });
}

}  // namespace

// A call of a method run by the host. The request lives only inside Execute, and what outlasts it
// is rows_, from which the answer is written. Abandon can come from another thread while Execute
// runs, so it reaches the request only through request_ and under lock_.
class THostServer::TMethodCall : public IkuvPackageCall {
 public:
  // The session parameter is moved from before entry_ is built, so entry_ takes its number from
  // the member session_. Members are initialised in the order they are declared: session_ must
  // stay above entry_.
  TMethodCall(THostServer& server, const TkuvCallHeader& header, THostSessions::TCall session,
              std::string contextText, TCallParameters params)
      : server_(server),
        method_(header.MethodName()),
        session_(std::move(session)),
        entry_{header.RequestNumber(), session_.Number()},
        context_text_(std::move(contextText)),
        params_(std::move(params)) {}
  // The answer is given: the parameter records may serve the thread's next call.
  ~TMethodCall() override { KeepCallParameters(std::move(params_)); }

  void Execute() override {
    server_.Enter(entry_);
    // Leaves through a destructor, so a method that throws does not stay in running_. Declared
    // before the request, it is destroyed after it: the entry is listed for as long as the request
    // exists.
    struct TLeave {
      THostServer& server;
      TCallEntry entry;
      ~TLeave() { server.Leave(entry); }
    } leave{server_, entry_};
    // User and group come from the entered session. The request starts without parameters, which
    // TakeParams fills in from the call's records, and names no default data source.
    THostRequest request(server_.host_, method_, {}, session_.Caller().User, {});
    request.SetGroup(session_.Caller().Group);
    TakeParams(request, *params_.Records);
    request.SetSession(entry_.Session);
    request.SetRequestId(entry_.RequestNumber);
    request.SetContextText(std::move(context_text_));  // a call runs once: its one copy moves on
    // Declared after the request, so it is destroyed first: request_ is null again before the
    // request goes, and Abandon cannot reach one that is gone.
    TRunning running(*this, request);
    IntfPtr<THostOutput> output = server_.host_.Run(request);
    // The output is let go when Execute returns; WriteAnswer reads these rows afterwards.
    rows_.emplace(*output);
  }

  // Its client has hung up: the request is cancelled, now or as it starts.
  void Abandon() override {
    std::lock_guard<std::mutex> hold(lock_);
    abandoned_ = true;
    if (request_) request_->Cancel().Cancel();
  }

  void WriteAnswer(TkuvPackageAnswer& answer) override {
    // Without rows, whether rows_ was not filled or the method gave none, the answer is no data.
    TkuvRecordset* rows = rows_ ? rows_->Recordset() : nullptr;
    if (!rows) return answer.WriteNoData();
    WriteRowsAnswer(answer, *rows);
  }

 private:
  // The request as it runs, for Abandon.
  struct TRunning {
    TMethodCall& call;
    TRunning(TMethodCall& c, THostRequest& request) : call(c) {
      std::lock_guard<std::mutex> hold(call.lock_);
      call.request_ = &request;
      // Both sides hold lock_, so no hang-up is lost: one that came earlier left abandoned_ set
      // and is acted on here, a later one finds request_ set and cancels through it.
      if (call.abandoned_) request.Cancel().Cancel();
    }
    ~TRunning() {
      std::lock_guard<std::mutex> hold(call.lock_);
      call.request_ = nullptr;
    }
  };

  THostServer& server_;
  std::string method_;
  THostSessions::TCall session_;  // the session's call until the answer is given
  TCallEntry entry_;
  std::string context_text_;
  TCallParameters params_;
  std::optional<TAnswerRows> rows_;
  std::mutex lock_;  // request_, abandoned_
  THostRequest* request_ = nullptr;
  bool abandoned_ = false;
};

// Cancels a request by its number, in the name of the session's user and group. It is not entered
// in running_, which lists method calls only.
class THostServer::TCancelCall : public IkuvPackageCall {
 public:
  TCancelCall(THostServer& server, THostSessions::TCall session, std::unique_ptr<TkuvRecordset> params)
      : server_(server), session_(std::move(session)), params_(std::move(params)) {}

  void Execute() override {
    THostValues values = ValuesOfParams(*params_);
    // Only the first value is used, whatever its name. Without this test an empty list would be
    // read past its end, and a null would be taken for a number.
    if (values.empty() || values.front().second.IsNull() || values.front().second.IsEmpty())
      throw Exception(std::string("Número da requisição não informado"_w));
    // As the method "TASKS.Cancel" would, without needing its library.
    const THostCaller& caller = session_.Caller();
    IntfPtr<THostServices>(new THostServices(server_.host_, caller.User, caller.Group))
        ->CancelTask(values.front().second.ToInt());
  }
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteNoData(); }

 private:
  THostServer& server_;
  THostSessions::TCall session_;
  std::unique_ptr<TkuvRecordset> params_;
};

// One pass of the mail sender over this host's queue, for the scheduler's
// user or an administrator, as `kuvhost send-mail` runs it beside no server.
class THostServer::TSendMailCall : public IkuvPackageCall {
 public:
  TSendMailCall(THostServer& server, THostSessions::TCall session) : server_(server), session_(std::move(session)) {}

  void Execute() override {
    const THostCaller& caller = session_.Caller();
    // Comes before any mail is sent. No result is looked at here, so a refusal has to arrive as an
    // exception.
    Reports::CheckScheduleCaller({caller.User, caller.Group}, Reports::LoadScheduleSettings().User,
                                 std::string(kSendMailMethod));
    CheckMailSent(SendQueuedMail(server_.host_));
  }
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteNoData(); }

 private:
  THostServer& server_;
  THostSessions::TCall session_;
};

// A login or a password change: the work of the login routines, as a
// request of the host itself; a failure is answered a second later.
class TLoginWork : public IkuvPackageCall {
 public:
  int32_t AnswerDelay() const override { return delay_; }

 protected:
  // Runs the body under a request that has no user, group or data source, since a login has no
  // caller yet. Whatever the body throws goes on unchanged once the delay is set.
  void RunAsHost(THost& host, const std::string& method, const std::function<void()>& body) {
    try {
      THostRequest request(host, method, {}, {}, {});
      host.RunUntracked(request, body);
    } catch (...) {
      // HoldAnswer keeps the larger of two delays, so a failure does not shorten a longer wait
      // already set by the throttle.
      HoldAnswer(TLoginThrottle::kFailedDelay);
      throw;
    }
  }
  // The answer waits at least this many milliseconds.
  void HoldAnswer(int32_t ms) { delay_ = std::max(delay_, ms); }

 private:
  int32_t delay_ = 0;
};

// Checks a name and password, opens a session and answers with its key, user and group.
// CheckPassword wipes the password as soon as the login routine is done with it; the destructor
// covers a call that was dropped before it ran.
class THostServer::TLoginCall : public TLoginWork {
 public:
  TLoginCall(THostServer& server, std::string peer, const THostValues& values)
      : server_(server),
        peer_(std::move(peer)),
        name_(NamedText(values, "NAME")),
        password_(NamedText(values, "PASSWORD")),
        workstation_(NamedText(values, "WORKSTATION")) {}
  ~TLoginCall() override { WipeSecret(password_); }

  void Execute() override {
    // Held back by the failures so far, whatever this one's outcome.
    HoldAnswer(server_.throttle_.Delay(name_, peer_));
    RunAsHost(server_.host_, std::string(kLoginMethod), [&] {
      // CheckPassword throws on a refusal, so a session is opened only for a caller it returned.
      // Opening is part of the guarded work too: if it fails, that answer is held back like a
      // refused login.
      caller_ = CheckPassword();
      key_ = server_.host_.Sessions().Open(caller_, workstation_);
    });
  }

  void WriteAnswer(TkuvPackageAnswer& answer) override {
    TScriptRows rows = NewScriptRows(
        {{"SESSIONKEY", kuvftString, 32}, {"USER", kuvftString, 64}, {"GROUP", kuvftString, 64}});
    rows->Append();
    rows->SetField("SESSIONKEY", key_);
    rows->SetField("USER", caller_.User);
    rows->SetField("GROUP", caller_.Group);
    rows->Post();
    WriteRowsAnswer(answer, rows->Recordset());
  }

 private:
  // A failure leaves here in one of three ways. A right password refused for another reason keeps
  // its text and is not counted. A fault of the store is logged, not counted, and told in general
  // words. The rest is counted as a guess and told as an invalid password, so an unknown user and
  // a wrong password read the same.
  THostCaller CheckPassword() {
    try {
      THostCaller caller = server_.login_.Login(server_.host_, name_, password_);
      WipeSecret(password_);
      server_.throttle_.Succeeded(name_);
      return caller;
    } catch (const std::exception& e) {
      WipeSecret(password_);
      // Has to come before the verdict test: these texts are not among the verdicts and would
      // otherwise be told as a fault of the store.
      if (TellsTheRightPassword(e.what())) throw;
      if (!IsLoginVerdict(e.what())) {
        LogWrite(0, std::string("Login de \"") + LoggedName(name_) + "\": " + e.what(), kLoginLog);
        throw Exception(StoreFaultText(e.what()));
      }
      server_.GuessFailed("Login recusado", name_, peer_);
      throw Exception(std::string(kInvalidPasswordText));
    }
  }

  THostServer& server_;
  std::string peer_;
  std::string name_, password_, workstation_;
  THostCaller caller_;
  std::string key_;
};

// Changes the password of the session's own user; the client sends only the old and the new one,
// and no name. The session is held until the call object goes.
class THostServer::TChangePasswordCall : public TLoginWork {
 public:
  TChangePasswordCall(THostServer& server, std::string peer, THostSessions::TCall session, const THostValues& values)
      : server_(server),
        peer_(std::move(peer)),
        session_(std::move(session)),
        old_(NamedText(values, "OLD")),
        new_(NamedText(values, "NEW")) {}
  ~TChangePasswordCall() override {
    WipeSecret(old_);
    WipeSecret(new_);
  }

  // A wrong old password is a guess like a failed login: counted for the
  // user's name and the address, held back as logins are, and logged.
  void Execute() override {
    const std::string& user = session_.Caller().User;
    HoldAnswer(server_.throttle_.Delay(user, peer_));
    RunAsHost(server_.host_, std::string(kChangePasswordMethod), [&] {
      try {
        server_.login_.ChangePassword(server_.host_, user, old_, new_);
      } catch (const std::exception& e) {
        // Counted only when the refusal concerns the old password. A fault of the store is no
        // verdict at all, and a new password refused as weak or blank says nothing about the old
        // one.
        if (IsLoginVerdict(e.what()) && !RefusesOnlyTheNewPassword(e.what()))
          server_.GuessFailed("Troca de senha recusada", user, peer_);
        throw;
      }
    });
    // Reached only after a change that went through, as RunAsHost passes every failure on. A
    // refused change therefore neither reports a success to the throttle nor ends other sessions.
    server_.throttle_.Succeeded(user);
    // A session opened with the old password ends; this one goes on.
    EndSessions(server_.host_, [&](const THostSessionInfo& s) {
      // User names are compared without regard to case. If the user has sessions 4 and 7 and the
      // call came in 7, only 4 ends.
      return AnsiSameText(s.Caller.User, session_.Caller().User) && s.Number != session_.Number();
    });
  }
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteNoData(); }

 private:
  THostServer& server_;
  std::string peer_;
  THostSessions::TCall session_;
  std::string old_, new_;
};

// Carries a refusal found while the request was being read to Execute, where it is thrown like the
// failure of any other call.
class THostServer::TRefusedCall : public IkuvPackageCall {
 public:
  explicit TRefusedCall(std::string_view text) : text_(text) {}
  void Execute() override { throw Exception(text_); }
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteNoData(); }

 private:
  std::string text_;
};

// --- server -----------------------------------------------------------------

THostServer::THostServer(THost& host, THostServerSettings settings, THostLogin login)
    : host_(host),
      settings_(std::move(settings)),
      files_(settings_.FilesFolder.empty() ? ProgramFolder() + "files" : settings_.FilesFolder),
      login_(std::move(login)),
      idle_trim_(std::chrono::seconds(settings_.IdleTrim)) {
  // Done before the package server is made, so that its connections come under the raised limit.
  RaiseOpenFileLimit();
  host_.Sessions().SetIdleMinutes(settings_.SessionIdle);
  host_.Sessions().SetMaxPerUser(settings_.MaxSessionsPerUser);
  // Locator servers' queries are answered with the address the client reached this server by.
  responder_ = NewResponder({}, kDefaultServerPort);
  // Made after the session limits and responder_, because the calls and locator queries it passes
  // to this object rely on them. The listener has to wait for it in turn: Address and Port ask
  // this server for the port.
  server_ = std::make_unique<TkuvPackageServer>(*this, settings_.Package);
  if (!settings_.Locator) return;
  const std::string& h = settings_.Package.Host;
  // Broadcasts get the address listened on; every interface: the machine's name.
  std::string announced = h.empty() || h == "0.0.0.0" ? std::string() : Address();
  listener_ = std::make_unique<TLocatorBroadcastListener>(NewResponder(announced, Port()), settings_.LocatorPort);
}

THostServer::~THostServer() { Stop(); }

uint16_t THostServer::Port() const { return server_->Port(); }

std::string THostServer::Address() const { return FormatServerAddress(settings_.Package.Host, Port()); }

uint16_t THostServer::LocatorPort() const { return listener_ ? listener_->Port() : 0; }

std::shared_ptr<TLocatorResponder> THostServer::NewResponder(const std::string& address, uint16_t port) const {
  TLocatorResponderSettings s;
  s.Address = address;
  s.ServerPort = port;
  s.LocalOnly = IsLoopback(settings_.Package.Host);
  // The function keeps a bare pointer to this server, so a responder must not be asked anything
  // once the server is gone.
  s.Implements = [this](const std::string& prefix, const std::string& service) {
    return AnsiSameText(prefix, kLibraryQueryPrefix) && Serves(service);
  };
  return std::make_shared<TLocatorResponder>(std::move(s));
}

// The order matters: first the listener goes, so broadcasts are no longer answered, then the
// running calls are cancelled, and last the package server stops. The block lets go of lock_
// before that last step; held any longer, it would block the calls that are ending, since Leave
// takes the same lock.
void THostServer::Stop() {
  listener_.reset();
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const TCallEntry& e : running_) host_.Tasks().CancelSession(e.Session, {}, true);
  }
  server_->Stop();
}

// Libraries named in the settings count without a look at the disk. Any other must exist as a
// file, and only a bare name is looked up: one with a folder counts only if it is listed.
bool THostServer::Serves(const std::string& library) const {
  if (library.empty()) return false;
  if (AnsiSameText(library, kSystemLibrary)) return true;
  for (const std::string& name : settings_.Libraries)
    if (AnsiSameText(name, library)) return true;
  return !HasFolder(library) && FileExists(ResolveLibraryFileName(library));
}

void THostServer::Enter(const TCallEntry& entry) {
  idle_trim_.CallStarted();
  std::lock_guard<std::mutex> hold(lock_);
  running_.push_back(entry);
}

// Request numbers are drawn by the callers, so two sessions can both be running a request 1; only
// number and session together tell them apart. Should one session repeat a number, a single entry
// is removed for each call that ends.
void THostServer::Leave(const TCallEntry& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = std::find_if(running_.begin(), running_.end(), [&](const TCallEntry& e) {
    return e.RequestNumber == entry.RequestNumber && e.Session == entry.Session;
  });
  if (it != running_.end()) running_.erase(it);
  idle_trim_.CallEnded();
}

// No address is known here, so the throttle and the logs get an empty one for such a call.
std::unique_ptr<IkuvPackageCall> THostServer::ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                                          TStream* parameters) {
  return PrepareCall({}, header, context, parameters);
}

std::unique_ptr<IkuvPackageCall> THostServer::ReadRequestFrom(const std::string& peer, const TkuvCallHeader& header,
                                                              TStream& context, TStream* parameters) {
  // The context is read once, and that one copy goes on to the method.
  return PrepareCall(peer, header, ReadRestOfStream(context), parameters);
}

// Picks the call object for a request. The order of the steps is the rule: login first, since it
// has no session yet, then the session, and only then the parameters, which are parsed for callers
// with a session alone.
std::unique_ptr<IkuvPackageCall> THostServer::PrepareCall(const std::string& peer, const TkuvCallHeader& header,
                                                          std::string contextText, TStream* parameters) {
  std::string method = header.MethodName();
  if (AnsiSameText(method, kLoginMethod))
    return std::make_unique<TLoginCall>(*this, peer, ValuesOfParams(*ReadCallParameters(method, parameters).Records));
  // Applied before the session is entered, so that it already counts for this call.
  revocations_.Apply(host_);
  const std::string key = TakeSessionKey(contextText);
  std::optional<THostSessions::TCall> session = host_.Sessions().Enter(key);
  if (!session) {
    // Skipped unread: nothing a caller of no session sends is parsed.
    if (parameters) parameters->Seek(0, SeekOrigin::End);
    return std::make_unique<TRefusedCall>(host_.Sessions().EndedByCap(key) ? kSessionCappedText : kInvalidSessionText);
  }
  TCallParameters params = ReadCallParameters(method, parameters);
  // These names are handled by the server itself and are compared without regard to case. They
  // must be tested before the last line, which hands whatever is left to the host as a method to
  // run.
  if (AnsiSameText(method, kChangePasswordMethod))
    return std::make_unique<TChangePasswordCall>(*this, peer, std::move(*session), ValuesOfParams(*params.Records));
  if (AnsiSameText(method, kCancelMethod))
    return std::make_unique<TCancelCall>(*this, std::move(*session), std::move(params.Records));
  if (AnsiSameText(method, kSendMailMethod)) return std::make_unique<TSendMailCall>(*this, std::move(*session));
  return std::make_unique<TMethodCall>(*this, header, std::move(*session), std::move(contextText), std::move(params));
}

std::string THostServer::LocatorQuery(const std::string& query) { return responder_->AnswerServerQuery(query); }

std::unique_ptr<IkuvAnswerPieces> THostServer::FileTransfer(const std::string& requests) {
  return files_.Serve(requests);
}

// The throttle counts the name as it was sent; the log gets the shortened form with control
// characters replaced.
void THostServer::GuessFailed(const char* what, const std::string& name, const std::string& peer) {
  throttle_.Failed(name, peer);
  LogWrite(0, std::string(what) + std::string(": usuário \""_w) + LoggedName(name) + std::string("\", endereço "_w) + peer,
           kLoginLog);
}

void THostServer::ConnectionFailed(const std::string& peer, const std::string& message) {
  int64_t suppressed = 0;
  // A failure that is not admitted leaves no line. The next admitted one tells how many were left
  // out: with suppressed at 12, its line ends in "(12 outras omitidas no último minuto)".
  if (!failure_log_.Admit(peer, TPeerLogLimiter::TClock::now(), suppressed)) return;
  std::string line = std::string("Conexão "_w) + peer + std::string(" encerrada: "_w) + message;
  if (suppressed > 0) line += " (" + std::to_string(suppressed) + std::string(" outras omitidas no último minuto)"_w);
  LogWrite(0, line, kServerLog);
}

}  // namespace kuv
