/*
 * Fills in the two login routines; logging in hands on only the user and group of the identity
 * found.
 */
#include "host/store_logins.h"

#include "host/user_login.h"

namespace kuv {

THostLogin StoreLogins() {
  THostLogin login;
  login.Login = [](THost& host, const std::string& name, const std::string& password) {
    THostIdentity identity = LoginUser(host, name, password);
    return THostCaller{identity.User, identity.Group};
  };
  login.ChangePassword = &ChangeUserPassword;
  return login;
}

}  // namespace kuv
