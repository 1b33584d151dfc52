#pragma once
// The host's logins against its security store: the user records checked
// with the host's own root key (root_key.h). The store is read through the
// host's transactions as nested in-process calls of a request of the host's
// own (no task, no journal row).
#include <optional>
#include <string>

namespace kuv {

class THost;

struct THostIdentity {
  std::string User;
  std::string GroupPath;  // "root\USUARIOS"
  std::string Group;      // the last element of the path, "USUARIOS"
};

// Raises the login messages (wrong password, unknown user, hours, expiry,
// a damaged or forged record).
THostIdentity LoginUser(THost& host, const std::string& name, const std::string& password);
// The identity of a stored user, its record checked as a login checks it
// (no password asked); none when the store holds no user of that name.
std::optional<THostIdentity> StoredUserIdentity(THost& host, const std::string& name);
// The user's own change: the new password must pass CheckNewPassword
// (user_store.h), checked first, and the old one must log in (an expired
// one does).
void ChangeUserPassword(THost& host, const std::string& name, const std::string& oldPassword,
                        const std::string& newPassword);
// Whether the store holds any user record.
bool HasUsers(THost& host);
// What `kuvhost serve` prints when the store has no user.
extern const char* const kNoUsersText;

}  // namespace kuv
