#pragma once
// Tests only: logins checked against a fixed table of users, for tests of
// the session layer that need no user store, and the client logged in as
// one of them.
#include <string>
#include <vector>

#include "host/host_server.h"
#include "platform/core/exception.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/client_settings.h"
#include "tests/e2e/test_user_store.h"

namespace kuv::test {

struct TTestUser {
  std::string Name, Password, Group;
};

// ana and admin as the test user store has them (test_user_store.h).
inline const std::vector<TTestUser> kTestUsers = {
    {"ana", kAnaPassword, "USUARIOS"}, {"bia", "bia-senha-1", "USUARIOS"}, {"admin", kAdminPassword, "ADMIN"}};

inline const std::string kFailedLoginText(kInvalidPasswordText);

inline THostLogin TestLogins(std::vector<TTestUser> users = kTestUsers) {
  auto find = [users](const std::string& name, const std::string& password) {
    for (const TTestUser& u : users)
      if (u.Name == name && u.Password == password) return THostCaller{u.Name, u.Group};
    throw Exception(kFailedLoginText);
  };
  THostLogin login;
  login.Login = [find](THost&, const std::string& name, const std::string& password) { return find(name, password); };
  login.ChangePassword = [find](THost&, const std::string& name, const std::string& oldPassword, const std::string&) {
    find(name, oldPassword);
  };
  return login;
}

// The client's calls go as that user from now on.
inline void LogClientInAs(const std::string& user, const std::string& password) {
  LogoutClientSessions();
  TkuvClientSettings settings = TkuvClientCfg::Settings();
  settings.User = user;
  TkuvClientCfg::SetSettings(settings);
  TkuvClientCfg::SetPasswordSource([password] { return password; });
}

inline void LogClientInAs(const TTestUser& user) { LogClientInAs(user.Name, user.Password); }

}  // namespace kuv::test
