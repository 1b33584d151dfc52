/*
 * Derives a block cipher key from a password, runs texts through the shared feedback chain, and
 * converts bytes to and from hexadecimal. The constructor keys both block directions once;
 * Encipher and Decipher differ only in the flag they pass on. Both work on raw bytes, so a caller
 * applies BytesToHex after enciphering and HexToBytes before deciphering.
 */
#include "reports/barcode/card_cipher.h"

#include <algorithm>

#include <cryptopp/ripemd.h>

#include "platform/values/value_errors.h"
#include "server/common/security/feedback_chain.h"

namespace kuv {
namespace {

// SK-128 (the second key half differs from the first) with its standard rounds.
constexpr unsigned kSaferRounds = 10;

// The result -1 marks a character that is no digit, which HexToBytes turns into its error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::array<uint8_t, 16> TCardCipher::KeyOf(std::string_view password) {
  CryptoPP::byte digest[CryptoPP::RIPEMD256::DIGESTSIZE];
  CryptoPP::RIPEMD256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(password.data()),
                                        password.size());
  std::array<uint8_t, 16> key;
  std::copy_n(digest, key.size(), key.begin());
  return key;
}

TCardCipher::TCardCipher(std::string_view password) {
  const std::array<uint8_t, 16> key = KeyOf(password);
  encryption_.SetKeyWithRounds(key.data(), key.size(), kSaferRounds);
  decryption_.SetKeyWithRounds(key.data(), key.size(), kSaferRounds);
}

std::string TCardCipher::Encipher(std::string_view plain) const {
  return RunFeedbackChain(encryption_, decryption_, plain, true);
}

std::string TCardCipher::Decipher(std::string_view cipher) const {
  // Both block directions are needed here too: the chain value is made by encrypting, while a
  // whole block is undone by decrypting.
  return RunFeedbackChain(encryption_, decryption_, cipher, false);
}

std::string HexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) throw EConvertError("Invalid hexadecimal text: odd number of digits");
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    // The position counts from 1 and names the start of the pair, even if its second digit is the
    // bad one: "000G" reports 3.
    if (high < 0 || low < 0) throw EConvertError("Invalid hexadecimal text at position " + std::to_string(2 * i + 1));
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string BytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that the shift cannot give a negative index: 0xA5 splits into 10 and 5, giving
  // "A5".
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

}  // namespace kuv
