#include "server/common/security/users/user.h"

#include <cryptopp/misc.h>

#include <cmath>

#include "platform/core/exception.h"
#include "server/common/security/users/user_list.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/group_cipher.h"
#include "server/common/security/security_bytes.h"

namespace kuv {
namespace {

[[noreturn]] void RaiseMessage(std::string_view text) { throw Exception(std::string(text)); }

// A record that does not follow its layout was damaged: it fails as a
// record whose signature does not verify.
template <typename Read>
auto ReadOrViolated(Read&& read) {
  try {
    return read();
  } catch (const Exception&) {
    RaiseMessage(kSignatureFailedText);
  }
}

// The block of the password, or the wrong-password message when the
// password does not open it.
TUserCredentials OpenCredentials(const TUserRecord& record, const std::string& password) {
  std::string key = PasswordKey(password);
  std::string plain = TGroupCipher(key).Decipher(record.Credentials);
  CryptoPP::SecureWipeBuffer(key.data(), key.size());
  TUserCredentials credentials;
  bool opened = true;
  try {
    credentials = ReadUserCredentials(plain, record.Version);
  } catch (const Exception&) {
    opened = false;
  }
  CryptoPP::SecureWipeBuffer(plain.data(), plain.size());
  if (!opened) RaiseMessage(kInvalidPasswordText);
  return credentials;
}

}  // namespace

void TUser::VerifySignature(const TPublicKey& key, const std::string& sha1Text, const TSignature& signature) {
  // Halves longer than p are never valid and would cost long exponentiations.
  const size_t limit = key.P ? key.P->ByteCount() : 0;
  if (signature.A.size() > limit || signature.B.size() > limit || !ElGamalVerify(key, sha1Text, signature))
    RaiseMessage(kSignatureFailedText);
}

void TUser::VerifyDeferredSignature() const {
  if (deferred_) VerifySignature(deferred_->Key, deferred_->Sha1Text, deferred_->Signature);
}

void TUser::LoadFromStream(TStream& stream, const TPublicKey& key) {
  const TUserRecord record = ReadOrViolated([&] { return ReadUserRecord(ReadRest(stream)); });
  const std::string digest = Sha1Text(record.Data);
  if (list_.DefersSignatures())
    deferred_ = std::make_unique<TDeferredCheck>(TDeferredCheck{key, digest, record.Signature});
  else
    VerifySignature(key, digest, record.Signature);
  const std::string plain = TGroupCipher(GroupPassword(key)).Decipher(record.Data);
  data_ = ReadOrViolated([&] { return ReadUserData(plain, record.Version); });
  version_ = record.Version;
  credentials_ = record.Credentials;
  loaded_ = true;
}

void TUser::Authenticate(TStream& stream, const std::string& name, bool passwordOptional, bool skipExpiry,
                         TPublicKey& publicKey, TPrivateKey& privateKey, std::string& password) {
  if (name.empty() || (password.empty() && !passwordOptional)) RaiseMessage(kBlankLoginText);
  const int64_t start = stream.Position();
  const TUserRecord record = ReadOrViolated([&] { return ReadUserRecord(ReadRest(stream)); });
  if (!password.empty()) {
    TUserCredentials credentials = OpenCredentials(record, password);
    if (credentials.Name != name) RaiseMessage(kInvalidPasswordText);
    // The server trusts its own root key only.
    if (!list_.IsRootKey(credentials.PublicKey)) RaiseMessage(kSignatureFailedText);
    publicKey = credentials.PublicKey;
    privateKey = credentials.PrivateKey;
  }
  stream.SetPosition(start);
  LoadFromStream(stream, list_.RootKey());
  // The signed data names the user and the credential block it goes with.
  if (Name() != name || data_.Texts[TUserData::kCredentialDigest] != Sha1Text(credentials_))
    RaiseMessage(kSignatureFailedText);
  const TDateTime now = list_.Now();
  CheckAccessPeriod(now);
  if (!skipExpiry) CheckExpiry(now);
}

void TUser::CheckAccessPeriod(TDateTime now) const {
  int first = 0, last = 23;
  if ((!data_.FirstHour.empty() && !ParseStoredNumber(data_.FirstHour, first)) ||
      (!data_.LastHour.empty() && !ParseStoredNumber(data_.LastHour, last)))
    RaiseMessage(kAccessPeriodText);
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeTime(now, hour, minute, second, millisecond);
  // A first hour after the last one wraps midnight: 22 to 6 allows 23:00 and 05:00.
  const bool allowed = first <= last ? hour >= first && hour <= last : hour >= first || hour <= last;
  if (!allowed) RaiseMessage(kAccessPeriodText);
}

void TUser::CheckExpiry(TDateTime now) const {
  if (data_.ValidityDays.empty() || data_.PasswordChanged.empty()) return;
  int64_t days = 0;
  double changed = 0;
  // A validity or date that does not read leaves the password expired.
  if (!ParseStoredNumber(data_.ValidityDays, days) || !ParseStoredNumber(data_.PasswordChanged, changed) ||
      !std::isfinite(changed) || std::trunc(changed) + static_cast<double>(days) < std::trunc(now))
    RaiseMessage(kPasswordExpiredText);
}

}  // namespace kuv
