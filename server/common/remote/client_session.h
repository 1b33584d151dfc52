#pragma once
// The client's sessions with the servers it calls over the network: one
// session key per server address, got by one login before the first call
// to that server (logins are made one at a time, so threads calling at
// once log in once), kept for the life of the process and ended by a
// logout at its exit.
//
// The user is the client setting USER; the password comes from
// TkuvClientCfg::Password() on the first login and stays in memory only,
// for later logins.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;

// The session key for the server at address; logs in when there is none,
// or when the one there is the stale key (one the server refused). Raises
// the login's failure.
std::string ClientSessionKey(const std::string& address, const std::string& stale);

// Who the session with the server at address runs as, as its login
// answered (the group is the last element of the user's group path);
// logs in when there is no session.
struct TClientIdentity {
  std::string User;
  std::string Group;
};
TClientIdentity ClientSessionIdentity(const std::string& address);

// One call to the server at address, without the locator, with that
// context text: a login, and a call whose context names its session, go as
// they are; others in the client's session. Raises the method's error text.
std::unique_ptr<TkuvRecordset> CallServerAt(const std::string& address, const std::string& contextText,
                                            std::string_view method, const std::vector<std::string>& names,
                                            const std::vector<Variant>& values);

// Logs out of every server (one attempt each, failures ignored) and
// forgets the keys and the password: the next call logs in again, as the
// user the settings name then.
void LogoutClientSessions();

// A program that logs its users in itself switches the client's logins to
// the user it logs in: the sessions end, and the next call to each server
// logs in with that name and password (kept in memory only). Unless the
// switch is kept, its end switches back to the user and password before,
// ending the sessions of the one tried.
// Who the client logs in as: the password when it has one, else the
// settings' (TkuvClientCfg::Password) is asked at the next login.
struct TClientLogin {
  std::string User;
  std::string Password;
  bool HasPassword = false;
};

class TClientLoginSwitch {
 public:
  TClientLoginSwitch(const std::string& user, const std::string& password);
  ~TClientLoginSwitch();
  TClientLoginSwitch(const TClientLoginSwitch&) = delete;
  TClientLoginSwitch& operator=(const TClientLoginSwitch&) = delete;

  // The user logged in: the client stays logged in as them.
  void Keep() { kept_ = true; }

 private:
  TClientLogin previous_;
  bool kept_ = false;
};

}  // namespace kuv
