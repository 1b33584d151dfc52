#pragma once
// The users of the host's security store, as `kuvhost user` keeps them:
// records written and signed with the host's root key, through the host's
// transactions. The first user added makes the root key file and the
// store's root record.
#include <functional>
#include <string>
#include <vector>

#include "server/common/security/users/user_list.h"
#include "server/common/security/kuv_storage.h"

namespace kuv {

class THost;

struct TNewUser {
  std::string Name{};
  std::string Group{};  // a group name ("VENDAS": "root\VENDAS") or a path starting "root\"
  std::string Recipient{};
  std::string FirstHour{}, LastHour{};  // 0 to 23, both or neither
  std::string ValidityDays{};           // a positive number of days, or blank
};

// Runs body with a storage of the host's security store, as nested calls
// of an untracked request of the host.
void InSecurityStore(THost& host, const std::function<void(TkuvStorage& storage)>& body);
// Runs body with a storage and a user list that checks records against
// the root key, as nested calls of an untracked request of the host.
void WithSecurityStore(THost& host, const std::function<void(TkuvStorage& storage, TUserList& list)>& body);

// The group path of a --group text; raises for one that no key can hold.
std::string UserGroupPath(const std::string& group);
// The last element of a group path.
std::string GroupOfPath(const std::string& path);
// Rights follow a group's last path element, so no two paths may share
// one: raises for a path that is not known itself and one of whose
// elements ends another known path ("root\OUTRO\VENDAS" beside
// "root\VENDAS"); letter case ignored.
void CheckGroupIdentity(TCustomStorage& storage, const std::string& path);
// Raises for a name that is empty, over 50 bytes, or holds "%", ";", "=" or "\".
void CheckUserName(const std::string& name);

// Every new password, however it is set (added, set by the key's holder or
// changed by its user), has at least 8 characters and differs from the
// user's name (case ignored); raises the blank or the weak password text.
inline constexpr size_t kMinPasswordLength = 8;
void CheckNewPassword(const std::string& name, const std::string& password);

void AddUser(THost& host, const TNewUser& user, const std::string& password);
// A new password, set by the holder of the root key (no old one asked).
void SetUserPassword(THost& host, const std::string& name, const std::string& password);
// Writes the user's record again, signed with the list's root key, with a
// new password and the list's time as the change date.
void RewriteUserPassword(TkuvStorage& storage, TUserList& list, const TUser& user, const std::string& password);
void DeleteUser(THost& host, const std::string& name);
// The record keys of the user's name (exactly that name), in key order.
std::vector<std::string> UserRecordKeys(TCustomStorage& storage, const std::string& name);
// The stored user name equal to name ignoring case ("" when none): uploads,
// registry areas and sessions know a user by its name in any case, so no
// two users may differ only in case.
std::string StoredUserNameLike(TCustomStorage& storage, const std::string& name);
// A line per stored user: name, group path, recipient, hours, validity,
// last change; a record that does not load shows its key and the failure.
std::vector<std::string> ListUsers(THost& host);

}  // namespace kuv
