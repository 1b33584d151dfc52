/*
 * Derives the password of group records from a public key, keys the cipher with its digest, and
 * renders SHA-1 digests as text. The constructor keys both directions from one digest, and Run
 * hands both to the chain, because even deciphering needs the encryption for the first feedback
 * and for a final partial block.
 */
#include "server/common/security/group_cipher.h"

#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>

#include "platform/core/exception.h"
#include "server/common/security/feedback_chain.h"

namespace kuv {
namespace {

const CryptoPP::byte* BytesOf(std::string_view s) { return reinterpret_cast<const CryptoPP::byte*>(s.data()); }

}  // namespace

std::array<uint8_t, 32> TGroupCipher::KeyOf(std::string_view password) {
  std::array<uint8_t, 32> key;
  CryptoPP::RIPEMD256().CalculateDigest(key.data(), BytesOf(password), password.size());
  return key;
}

TGroupCipher::TGroupCipher(std::string_view password) {
  const std::array<uint8_t, 32> key = KeyOf(password);
  encryption_.SetKey(key.data(), key.size());
  decryption_.SetKey(key.data(), key.size());
}

std::string TGroupCipher::Run(std::string_view in, bool encipher) const {
  return RunFeedbackChain(encryption_, decryption_, in, encipher);
}

std::string TGroupCipher::Encipher(std::string_view plain) const { return Run(plain, true); }
std::string TGroupCipher::Decipher(std::string_view cipher) const { return Run(cipher, false); }

std::string GroupPassword(const TPublicKey& key) {
  // The exponent x is not needed, so a holder that only verifies derives the same password.
  if (!key.G || !key.P || !key.Y) throw Exception("Assertion failure");
  return NumberToDecimal(*key.G) + "|" + NumberToDecimal(*key.P) + "|" + NumberToDecimal(*key.Y);
}

std::string Sha1Text(std::string_view bytes) {
  CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
  CryptoPP::SHA1().CalculateDigest(digest, BytesOf(bytes), bytes.size());
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (CryptoPP::byte b : digest) {
    // High half first: the byte 0x1F becomes "1F".
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

}  // namespace kuv
