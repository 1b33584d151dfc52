#include "server/common/remote/client_session.h"

#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/network_call.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/request_number.h"
#include "server/common/remote/session_context.h"

namespace kuv {

namespace {

void WipeLogin(TClientLogin&& login) { explicit_bzero(login.Password.data(), login.Password.size()); }

// A login answer's text; empty where a server answers without the field.
std::string Field(TkuvRecordset& rows, const char* name) {
  return rows.FieldIndex(name) < 0 ? std::string() : rows.GetValue(name).ToString();
}

class TClientSessions {
 public:
  std::string Key(const std::string& address, const std::string& stale) {
    if (std::string key = Known(address, stale); !key.empty()) return key;
    std::lock_guard<std::mutex> one(login_lock_);
    // Another thread may have logged in meanwhile.
    if (std::string key = Known(address, stale); !key.empty()) return key;
    auto [key, identity] = Login(address);
    std::lock_guard<std::mutex> hold(lock_);
    keys_[address] = key;
    identities_[address] = std::move(identity);
    return key;
  }

  TClientIdentity Identity(const std::string& address) {
    Key(address, {});
    std::lock_guard<std::mutex> hold(lock_);
    return identities_[address];
  }

  void LogoutAll() { WipeLogin(Switch({TkuvClientCfg::Settings().User, {}, false})); }

  // Ends the sessions and logs in as next from now on; answers the login before.
  TClientLogin Switch(TClientLogin next) {
    std::lock_guard<std::mutex> one(login_lock_);
    std::map<std::string, std::string> keys;
    {
      std::lock_guard<std::mutex> hold(lock_);
      keys.swap(keys_);
      identities_.clear();
    }
    for (const auto& [address, key] : keys) Logout(address, key);
    TkuvClientSettings settings = TkuvClientCfg::Settings();
    TClientLogin previous{settings.User, std::move(password_), have_password_};
    settings.User = std::move(next.User);
    TkuvClientCfg::SetSettings(settings);
    password_ = std::move(next.Password);
    have_password_ = next.HasPassword;
    return previous;
  }

 private:
  std::string Known(const std::string& address, const std::string& stale) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = keys_.find(address);
    return it == keys_.end() || it->second == stale ? std::string() : it->second;
  }

  std::pair<std::string, TClientIdentity> Login(const std::string& address) {
    const std::string user = TkuvClientCfg::Settings().User;
    if (user.empty()) throw Exception(std::string("Nenhum usuário em [CLIENT] USER para entrar no servidor "_w) + address);
    if (!have_password_) {
      password_ = TkuvClientCfg::Password();
      have_password_ = true;
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::unique_ptr<TkuvRecordset> rows =
        CallServerAt(address, {}, kLoginMethod, {"NAME", "PASSWORD", "WORKSTATION"},
             {Variant(user), Variant(password_), Variant(std::string(host))});
    rows->First();
    std::string key = rows->Eof() ? std::string() : rows->GetValue("SESSIONKEY").ToString();
    if (key.empty()) throw Exception("O servidor " + address + std::string(" não devolveu a chave da sessão"_w));
    // After the first login: the objects a logout reads (the interface
    // libraries) are made by now, and handlers run before the objects made
    // before them go.
    if (!exit_registered_) exit_registered_ = std::atexit(LogoutClientSessions) == 0;
    return {key, {Field(*rows, "USER"), Field(*rows, "GROUP")}};
  }

  // One attempt on a connection of its own, without the locator: it also
  // runs at the process's exit.
  static void Logout(const std::string& address, const std::string& key) {
    try {
      TClientConn conn(address, TClientConn::kModeCall);
      TkuvPackage package(conn);
      package.Open();
      const std::string names[] = {"LOGOUT"};
      const Variant values[] = {Variant(1)};
      std::unique_ptr<TkuvRecordset> params = ValuesRecord(names, values);
      TPackageCallRequest request;
      request.Header.SetMethodName(kLogoutMethod);
      request.Header.SetRequestNumber(NextRequestNumber());
      request.Context = WithSessionKey({}, key);
      request.Parameters = [&params](TStream& stream) {
        params->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(false, true, false)));
      };
      request.AnswerTimeout = TkuvClientCfg::Timeout();
      TkuvRecordset answer;
      request.LoadRows = [&answer](TkuvPackageReader& reader) { reader.LoadRecordset(answer); };
      CallOverPackage(package, request);
    } catch (const std::exception&) {
      // A server gone or a session ended already: nothing is left to end.
    }
  }

  std::mutex lock_;        // keys_
  std::mutex login_lock_;  // one login or logout at a time
  std::map<std::string, std::string> keys_;
  std::map<std::string, TClientIdentity> identities_;  // of the keys' logins
  std::string password_;
  bool have_password_ = false;
  bool exit_registered_ = false;
};

TClientSessions& Sessions() {
  static TClientSessions sessions;
  return sessions;
}

}  // namespace

std::string ClientSessionKey(const std::string& address, const std::string& stale) {
  return Sessions().Key(address, stale);
}

std::unique_ptr<TkuvRecordset> CallServerAt(const std::string& address, const std::string& contextText,
                                            std::string_view method, const std::vector<std::string>& names,
                                            const std::vector<Variant>& values) {
  std::unique_ptr<TkuvRecordset> params = ValuesRecord(names, values);
  auto result = std::make_unique<TkuvRecordset>();
  TkuvCallHeader header;
  header.SetMethodName(method);
  header.SetRequestNumber(NextRequestNumber());
  TRemoteCallArgs args;
  args.ServerAddress = address;
  std::string errorText;
  CallOverNetwork(args, contextText, header, *params, *result, errorText);
  if (header.ResultKind() == crkError) throw Exception(errorText);
  return result;
}

TClientIdentity ClientSessionIdentity(const std::string& address) { return Sessions().Identity(address); }

void LogoutClientSessions() { Sessions().LogoutAll(); }

TClientLoginSwitch::TClientLoginSwitch(const std::string& user, const std::string& password)
    : previous_(Sessions().Switch({user, password, true})) {}

TClientLoginSwitch::~TClientLoginSwitch() {
  if (!kept_) WipeLogin(Sessions().Switch(previous_));
  WipeLogin(std::move(previous_));
}

}  // namespace kuv
