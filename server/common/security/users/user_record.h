#pragma once
// The stored user record (the storage value under "USER=" + name + ";GROUP="
// + group path). Integers little-endian; "text" is a 16-bit length and its
// bytes; "number" is a big number: 1 byte sign (0 positive, else negative),
// 1 byte count n, n 64-bit words, least significant first (n = 0: absent).
//
//   1 byte    version (1 to 9; written as 9)
//   text      credential block, enciphered (below)
//   text      user data, enciphered (below)
//   text      signature a, base-256 bytes
//   text      signature b
//
// The signature is the root's ElGamal signature of the SHA-1 text (40
// upper-case hexadecimal digits) of the enciphered user data.
//
// Credential block, enciphered with the cipher of group records keyed by
// the password's key text (PasswordKey):
//
//   text      user name (a stored length over 50 bytes reads as an empty name)
//   number    p, number g, number y, number x    the root's public key (x
//             only for users of the ADMIN group)
//   number    private key                        version 7 and later
//   text      signature a, text signature b      not used
//
// User data, enciphered with the cipher keyed by GroupPassword of the root's
// public key ("g|p|y"):
//
//   6 texts   user name, group path, SHA-1 text of the enciphered credential
//             block, recipient identity, two texts not used
//   text      version 2 and later, not used
//   text      version 3 and later, not used
//   text      version 4 and later, not used
//   1 byte    access byte, not used
//   3 texts   version 5 and later: password validity in days, first
//             permitted hour, last permitted hour (decimal; blank: none)
//   text      version 6 and later, not used
//   text      version 7 and later: date-time of the last password change,
//             the platform's day number with "." as decimal separator
//   text      version 9 and later, not used
//
// The group path and the credential digest inside the signed data tie the
// unsigned parts of the record (its storage key and its credential block) to
// the signature. Any record that does not follow this layout raises
// "Stream read error".
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/common/security/elgamal.h"

namespace kuv {

inline constexpr uint8_t kUserRecordVersion = 9;
inline constexpr size_t kMaxUserNameBytes = 50;

struct TUserRecord {
  uint8_t Version = kUserRecordVersion;
  std::string Credentials;  // enciphered
  std::string Data;         // enciphered
  TSignature Signature;
};

struct TUserCredentials {
  std::string Name;
  TPublicKey PublicKey;
  TPrivateKey PrivateKey;
  TSignature Signature;
};

struct TUserData {
  enum TText { kName, kGroupPath, kCredentialDigest, kRecipient };
  std::array<std::string, 6> Texts;
  std::string Text2, Text3, Text4;  // versions 2, 3 and 4
  uint8_t Access = 0;
  std::string ValidityDays, FirstHour, LastHour;  // version 5
  std::string Text6;                              // version 6
  std::string PasswordChanged;                    // version 7
  std::string Text9;                              // version 9
};

std::string WriteUserRecord(const TUserRecord& record);
TUserRecord ReadUserRecord(std::string_view bytes);

// The deciphered blocks, for a record of that version.
std::string WriteUserCredentials(const TUserCredentials& credentials, uint8_t version);
TUserCredentials ReadUserCredentials(std::string_view bytes, uint8_t version);
std::string WriteUserData(const TUserData& data, uint8_t version);
TUserData ReadUserData(std::string_view bytes, uint8_t version);

// A number of a stored text: decimal, "." before any fraction; false for a
// blank or malformed text.
template <typename T>
bool ParseStoredNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// The key text of a password's credential block: the password enciphered
// under itself, in upper-case hexadecimal.
std::string PasswordKey(std::string_view password);

// A whole record: the credential block under the password, the data (its
// digest of the credential block filled in) under the root's key, signed
// with the root's x. Raises "Assertion failure" when the key misses a
// number and the signature message when it cannot sign.
std::string MakeUserRecord(TUserData data, const TUserCredentials& credentials, std::string_view password,
                           const TPublicKey& root, uint8_t version = kUserRecordVersion);

}  // namespace kuv
