#pragma once
// TUser: one user record of the security store, read and checked against
// the root key of its list (never against a key the record carries).
#include <memory>
#include <string>

#include "platform/core/stream.h"
#include "platform/values/date_time.h"
#include "server/common/security/users/user_record.h"
#include "server/common/security/elgamal.h"

namespace kuv {

class TUserList;

class TUser {
 public:
  explicit TUser(TUserList& list) : list_(list) {}

  // Reads a user record, checking its signature with the key unless the
  // list defers signature checks (then keeping what the check needs).
  void LoadFromStream(TStream& stream, const TPublicKey& key);
  // Checks the name and password against the record's credential block and
  // loads the record; publicKey and privateKey receive the block's keys.
  // Raises the login messages (wrong password, hours, expiry, signature).
  void Authenticate(TStream& stream, const std::string& name, bool passwordOptional, bool skipExpiry,
                    TPublicKey& publicKey, TPrivateKey& privateKey, std::string& password);
  // Raises the signature message unless the signature of the text verifies.
  static void VerifySignature(const TPublicKey& key, const std::string& sha1Text, const TSignature& signature);
  // The check a deferred load left for later.
  void VerifyDeferredSignature() const;

  const std::string& Name() const { return data_.Texts[TUserData::kName]; }
  const std::string& GroupPath() const { return data_.Texts[TUserData::kGroupPath]; }
  const std::string& Recipient() const { return data_.Texts[TUserData::kRecipient]; }
  const TUserData& Data() const { return data_; }
  uint8_t Version() const { return version_; }
  const std::string& StorageKey() const { return storage_key_; }
  void SetStorageKey(std::string key) { storage_key_ = std::move(key); }
  bool Loaded() const { return loaded_; }
  bool SignatureDeferred() const { return deferred_ != nullptr; }

 private:
  struct TDeferredCheck {
    TPublicKey Key;
    std::string Sha1Text;
    TSignature Signature;
  };
  void CheckAccessPeriod(TDateTime now) const;
  void CheckExpiry(TDateTime now) const;

  TUserList& list_;
  TUserData data_;
  uint8_t version_ = 0;
  std::string storage_key_;
  std::string credentials_;  // enciphered, as stored
  std::unique_ptr<TDeferredCheck> deferred_;
  bool loaded_ = false;
};

}  // namespace kuv
