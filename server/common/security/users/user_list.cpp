/*
 * Runs a login as a chain of steps and keeps the list of users read from storage. BeginLogin
 * stores the request in members and asks for the root record; RootAnswered then asks for the
 * user's record, UserAnswered authenticates it, and Finish reports to the caller's routine and
 * clears up. Request decides whether an answer comes at once or later, so both kinds of login run
 * the same steps. The storage and the root key must be set before a login or a load.
 */
#include "server/common/security/users/user_list.h"

#include <cryptopp/misc.h>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/entry/broker_bridge.h"

namespace kuv {
namespace {

constexpr std::string_view kGroupPart = ";GROUP=";

// Two absent numbers are not equal here, so while no root key is set IsRootKey refuses even an
// empty key.
bool SameNumber(const TBigNumber& a, const TBigNumber& b) { return a && b && *a == *b; }

// A user record's key whose group is exactly the path ("%" in the listing
// pattern would also let others through).
bool IsUserKeyOfGroup(const std::string& key, const std::string& path) {
  const size_t at = key.find(kGroupPart);
  // In "USER=ana;GROUP=root\A" the part is found at 8 and is 7 long, so the comparison runs from
  // 15 to the end, and "root\A\B" does not pass for "root\A".
  return key.starts_with("USER=") && at != std::string::npos && key.compare(at + kGroupPart.size(), std::string::npos, path) == 0;
}

}  // namespace

TUserList::TUserList() = default;

TUserList::~TUserList() { WipePassword(); }

bool TUserList::IsRootKey(const TPublicKey& key) const {
  return SameNumber(key.P, root_key_.P) && SameNumber(key.G, root_key_.G) && SameNumber(key.Y, root_key_.Y);
}

TUser* TUserList::Login(const std::string& name, const std::string& password, uint8_t mode) {
  if (password.empty()) throw Exception(std::string(kInvalidPasswordText));
  error_text_.clear();
  // The login is synchronous, so error_text_ is filled by the time this returns; it was cleared
  // first so that an earlier failure is not raised again.
  BeginLogin(name, password, true, true,
             [this](TUserList&, TUser*, const std::string& errorText) { error_text_ = errorText; }, mode);
  if (!error_text_.empty()) throw Exception(error_text_);
  return logged_in_.get();
}

TUser* TUserList::BeginLogin(const std::string& name, const std::string& password, bool passwordOptional,
                             bool synchronous, TLoginDone done, uint8_t mode) {
  if (pending_) throw Exception(std::string(kLoginRunningText));
  synchronous_ = synchronous;
  defer_signatures_ = mode == 1;
  user_name_ = name;
  password_ = password;
  mode_ = mode;
  done_ = std::move(done);
  // Only a login by the root's public key goes without a password: any other
  // empty password would skip the credential check.
  password_optional_ = passwordOptional && mode == 3;
  pending_ = std::make_unique<TUser>(*this);
  try {
    // Comes before the first read, since the records are to be read as this user, and inside the
    // try so that a throw here also frees the pending user.
    if ((mode == 0 || mode == 1) && !CurrentServerContext())
      client_login_ = std::make_unique<TClientLoginSwitch>(name, password);
    Request(kUserRootKey, &TUserList::RootAnswered);
  } catch (...) {
    // A failure before the first step runs, such as a missing storage, is raised to the caller
    // without done being called.
    WipePassword();
    EndPending();
    throw;
  }
  return pending_.get();
}

void TUserList::Request(const std::string& key, TStep step) {
  if (synchronous_) {
    std::unique_ptr<TStream> stream = ReadRecord(key);
    (this->*step)({}, stream);
    return;
  }
  if (!storage_) throw Exception("The user list has no storage");
  storage_->OpenStreamAsync(
      key, TCustomStorage::kModeRead, pending_request_, false,
      [this, step](void*, TkuvRecordset*, const std::string&, const std::string& errorText,
                   std::unique_ptr<TStream>& stream) { (this->*step)(errorText, stream); },
      nullptr);
}

void TUserList::RootAnswered(const std::string& errorText, std::unique_ptr<TStream>& stream) {
  try {
    if (!errorText.empty()) throw Exception(errorText);
    // The reserved name logs in only while the store has no root record.
    if (stream && stream->GetSize() > 0 && user_name_ == kReservedUserName)
      throw Exception(std::string(kReservedNameText));
    if (user_name_.empty()) throw Exception(std::string(kBlankLoginText));
    Request(UserRecordPattern(user_name_), &TUserList::UserAnswered);
  } catch (const std::exception& e) {
    Finish(nullptr, e.what());
  }
}

void TUserList::UserAnswered(const std::string& errorText, std::unique_ptr<TStream>& stream) {
  TUser* user = nullptr;
  std::string failure;
  try {
    if (!errorText.empty()) throw Exception(errorText);
    if (!stream || stream->GetSize() == 0) throw Exception(UserNotFoundText(user_name_));
    // Keys change only once the login succeeds.
    TPublicKey publicKey = public_key_;
    TPrivateKey privateKey = private_key_;
    if (mode_ == 3) {
      StrToPublicKey(password_, publicKey);
      // The key text is wiped here, so Authenticate receives an empty password and depends on
      // password_optional_.
      WipePassword();
      if (!IsRootKey(publicKey)) throw Exception(std::string(kSignatureFailedText));
    }
    pending_->Authenticate(*stream, user_name_, password_optional_, false, publicKey, privateKey, password_);
    public_key_ = publicKey;
    private_key_ = privateKey;
    // Frees the user logged in before, so pointers kept from earlier logins end here. In mode 2
    // the checked user stays in pending_ and lives only until done returns.
    if (mode_ != 2) logged_in_ = std::move(pending_);
    user = mode_ != 2 ? logged_in_.get() : pending_.get();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  Finish(user, failure);
}

void TUserList::Finish(TUser* user, const std::string& errorText) {
  WipePassword();
  if (user && client_login_) client_login_->Keep();
  client_login_.reset();
  // Emptied before the call: if done throws twice in a synchronous login that reached the user's
  // record, RootAnswered catches it and calls Finish again, which then finds no routine to run.
  TLoginDone done = std::move(done_);
  done_ = nullptr;
  // Ends the login after done on every way out, exceptions included, so a mode 2 user is still
  // alive while done looks at it.
  struct TEnd {
    TUserList& list;
    ~TEnd() { list.EndPending(); }
  } end{*this};
  if (!done) return;
  try {
    done(*this, user, errorText);
  } catch (const std::exception& e) {
    done(*this, nullptr, e.what());
  }
}

void TUserList::EndPending() {
  client_login_.reset();
  pending_.reset();
  pending_request_.reset();
}

void TUserList::WipePassword() {
  CryptoPP::SecureWipeBuffer(password_.data(), password_.size());
  password_.clear();
}

std::unique_ptr<TStream> TUserList::ReadRecord(const std::string& key) {
  if (!storage_) throw Exception("The user list has no storage");
  std::unique_ptr<TStream> stream = storage_->OpenStream(key, TCustomStorage::kModeRead, nullptr);
  if (stream) stream->SetPosition(0);
  return stream;
}

TUser& TUserList::Items(int32_t index) {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *users_[static_cast<size_t>(index)];
}

void TUserList::LoadUsers(const std::vector<std::string>& keys) {
  // Frees the old list's users, so references from Items and FindUser end here. If a key fails
  // below, the users read before it stay.
  Clear();
  for (const std::string& key : keys) {
    std::unique_ptr<TStream> stream = ReadRecord(key);
    auto user = std::make_unique<TUser>(*this);
    if (!stream) throw Exception(UserNotFoundText(key));
    user->LoadFromStream(*stream, root_key_);
    user->SetStorageKey(key);
    users_.push_back(std::move(user));
  }
}

void TUserList::LoadGroup(const std::string& path) {
  if (!storage_) throw Exception("The user list has no storage");
  std::vector<std::string> keys;
  for (std::string& key : storage_->List("%" + std::string(kGroupPart) + path))
    if (IsUserKeyOfGroup(key, path)) keys.push_back(std::move(key));
  LoadUsers(keys);
}

TUser& TUserList::FindUser(const std::string& name) {
  auto find = [&]() -> TUser* {
    for (const auto& user : users_)
      if (SameTextAscii(user->Name(), name)) return user.get();
    return nullptr;
  };
  if (TUser* user = find()) return *user;
  if (!storage_) throw Exception("The user list has no storage");
  // The semicolon ends the name, so "ana" does not list "anabela"; a "%" in the name can still
  // list others, which the second find rejects by comparing whole names.
  LoadUsers(storage_->List("USER=" + name + ";%"));
  if (TUser* user = find()) return *user;
  throw Exception(UserNotFoundText(name));
}

}  // namespace kuv
