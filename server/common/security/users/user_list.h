#pragma once
// TUserList: users of the security store, with the login that checks a
// user's password, permitted hours and password age, and hands the caller
// the keys of the user's credential block.
//
// Every record is checked against the root key the owner sets (the
// server's own key): a credential block naming another public key, and a
// record signed by another key, are refused. Reads go through the storage
// the owner sets (not owned).
//
// In a client (no server context on the thread), an ordinary login (modes
// 0 and 1) first switches the client's own logins to servers to the same
// name and password, so that the records are read as that user; a failed
// login switches them back.
//
// Login modes: 0 ordinary; 1 signatures of the records read are kept for a
// later check instead of verified now; 2 check only (the logged-in user
// stays); 3 the password is the text form of a public key, which must be the
// root's, and no password is asked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/common/security/users/login_clock.h"
#include "server/common/security/users/user.h"
#include "server/common/remote/client_session.h"
#include "server/common/security/async_token.h"
#include "server/common/security/custom_storage.h"

namespace kuv {

class TUserList {
 public:
  // Called once a login ends: (list, the user or nil, the error text or empty).
  using TLoginDone = std::function<void(TUserList& list, TUser* user, const std::string& errorText)>;

  TUserList();
  ~TUserList();
  TUserList(const TUserList&) = delete;
  TUserList& operator=(const TUserList&) = delete;

  void SetStorage(TCustomStorage* storage) { storage_ = storage; }
  void SetRootKey(const TPublicKey& key) { root_key_ = key; }
  const TPublicKey& RootKey() const { return root_key_; }
  // The key has the root's p, g and y.
  bool IsRootKey(const TPublicKey& key) const;
  // The clock of the permitted hours and password ages (the server method by default).
  void SetClock(TServerClock clock) { clock_ = std::move(clock); }
  TDateTime Now() const { return LoginNow(clock_); }

  // A synchronous login; raises its error text. Answers the logged-in user
  // (the previous one in mode 2, possibly nil).
  TUser* Login(const std::string& name, const std::string& password, uint8_t mode);
  // Starts a login; done runs when it ends (before this returns when
  // synchronous). Answers the pending user.
  TUser* BeginLogin(const std::string& name, const std::string& password, bool passwordOptional, bool synchronous,
                    TLoginDone done, uint8_t mode);

  void Clear() { users_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(users_.size()); }
  TUser& Items(int32_t index);
  // Reads the record of each key, in order, into a new list.
  void LoadUsers(const std::vector<std::string>& keys);
  // LoadUsers with the users stored in exactly that group path.
  void LoadGroup(const std::string& path);
  // The user of that name (ASCII case) in the list, else in the store;
  // raises "Usuário "name" não encontrado." when there is none.
  TUser& FindUser(const std::string& name);

  const TPublicKey& PublicKey() const { return public_key_; }
  const TPrivateKey& PrivateKey() const { return private_key_; }
  TUser* LoggedInUser() const { return logged_in_.get(); }
  bool LoggingIn() const { return pending_ != nullptr; }
  bool DefersSignatures() const { return defer_signatures_; }

 private:
  using TStep = void (TUserList::*)(const std::string& errorText, std::unique_ptr<TStream>& stream);
  // Reads a record, then runs the step with the storage's answer.
  void Request(const std::string& key, TStep step);
  void RootAnswered(const std::string& errorText, std::unique_ptr<TStream>& stream);
  void UserAnswered(const std::string& errorText, std::unique_ptr<TStream>& stream);
  void Authenticated(TPublicKey& publicKey, TPrivateKey& privateKey);
  void Finish(TUser* user, const std::string& errorText);
  // The pending login ends, its user freed unless it became the logged-in one.
  void EndPending();
  void WipePassword();
  std::unique_ptr<TStream> ReadRecord(const std::string& key);

  TPrivateKey private_key_;
  TPublicKey public_key_;
  TPublicKey root_key_;
  TCustomStorage* storage_ = nullptr;
  std::vector<std::unique_ptr<TUser>> users_;
  std::unique_ptr<TUser> logged_in_;
  std::unique_ptr<TUser> pending_;
  bool defer_signatures_ = false;
  std::string user_name_;
  std::string password_;
  std::string error_text_;
  bool password_optional_ = false;
  uint8_t mode_ = 0;
  IntfPtr<IAsyncToken> pending_request_;
  bool synchronous_ = false;
  TLoginDone done_;
  TServerClock clock_ = ServerMethodNow;
  std::unique_ptr<TClientLoginSwitch> client_login_;  // of the pending login
};

}  // namespace kuv
