/*
 * Logs users in, looks up a stored user's identity and changes a user's password against the
 * security store. The work runs in a callback given to WithSecurityStore or InSecurityStore, and
 * results are copied to a local outside it because the storage and the list end with that call.
 * Where a name has several record keys, the first one counts.
 */
#include "host/user_login.h"

#include <cryptopp/misc.h>

#include "host/user_store.h"
#include "platform/core/exception.h"
#include "server/common/security/users/user_messages.h"

namespace kuv {

const char* const kNoUsersText =
    "kuvhost: the security store has no users. Make the first administrator with\n"
    "  kuvhost user add NAME --group ADMIN\n"
    "which reads the password from the terminal (or from standard input).";

namespace {

// The user was read from the first record of the name; that record's key
// must name the group that its signed data names.
THostIdentity CheckedIdentity(TkuvStorage& storage, const std::string& name, const TUser& user) {
  // A record whose data names root\VENDAS but which lies under a key for root\ADMIN is refused
  // here, so it gives no identity in either group.
  const std::vector<std::string> keys = UserRecordKeys(storage, name);
  if (keys.empty() || keys.front() != UserRecordKey(user.Name(), user.GroupPath()))
    throw Exception(std::string(kSignatureFailedText));
  return {user.Name(), user.GroupPath(), GroupOfPath(user.GroupPath())};
}

}  // namespace

THostIdentity LoginUser(THost& host, const std::string& name, const std::string& password) {
  THostIdentity identity;
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    identity = CheckedIdentity(storage, name, *list.Login(name, password, 0));
  });
  return identity;
}

std::optional<THostIdentity> StoredUserIdentity(THost& host, const std::string& name) {
  std::optional<THostIdentity> identity;
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    const std::vector<std::string> keys = UserRecordKeys(storage, name);
    // Leaves identity empty: an unknown name is an answer here, not an error.
    if (keys.empty()) return;
    list.LoadUsers({keys.front()});
    identity = CheckedIdentity(storage, name, list.Items(0));
  });
  return identity;
}

void ChangeUserPassword(THost& host, const std::string& name, const std::string& oldPassword,
                        const std::string& newPassword) {
  // Told whatever the old password, so that the rule's refusal tells nothing of it.
  CheckNewPassword(name, newPassword);
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    const std::vector<std::string> keys = UserRecordKeys(storage, name);
    if (keys.empty()) throw Exception(UserNotFoundText(name));
    std::unique_ptr<TStream> stream = storage.OpenStream(keys.front(), TCustomStorage::kModeRead, nullptr);
    stream->SetPosition(0);
    TUser user(list);
    TPublicKey publicKey;
    TPrivateKey privateKey;
    // A local copy, since the caller's text is const; it is wiped on both ways out.
    std::string password = oldPassword;
    try {
      // An expired password may still be changed.
      user.Authenticate(*stream, name, false, true, publicKey, privateKey, password);
    } catch (...) {
      CryptoPP::SecureWipeBuffer(password.data(), password.size());
      throw;
    }
    CryptoPP::SecureWipeBuffer(password.data(), password.size());
    // RewriteUserPassword compares this key with the one built from the signed name and group, and
    // refuses the change when they differ.
    user.SetStorageKey(keys.front());
    RewriteUserPassword(storage, list, user, newPassword);
  });
}

bool HasUsers(THost& host) {
  bool any = false;
  // Needs no root key, so it can answer before the first AddUser has made the key file.
  InSecurityStore(host, [&](TkuvStorage& storage) { any = !storage.List("USER=%").empty(); });
  return any;
}

}  // namespace kuv
