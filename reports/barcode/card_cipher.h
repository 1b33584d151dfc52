#pragma once
// The cipher of stored card numbers: SAFER SK-128 keyed by the first 16
// bytes of the RIPEMD-256 digest of the card key, chained as the system's
// other stored ciphers (feedback_chain.h), in hexadecimal text.
//
// UNVERIFIED: no stored number with its plain text was at hand to check
// this derivation and chaining against, so numbers enciphered elsewhere are
// not claimed to decrypt.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <cryptopp/safer.h>

namespace kuv {

class TCardCipher {
 public:
  explicit TCardCipher(std::string_view password);
  std::string Encipher(std::string_view plain) const;
  std::string Decipher(std::string_view cipher) const;
  static std::array<uint8_t, 16> KeyOf(std::string_view password);

 private:
  CryptoPP::SAFER_SK::Encryption encryption_;
  CryptoPP::SAFER_SK::Decryption decryption_;
};

// The bytes of a text of hexadecimal digit pairs (either case); raises
// EConvertError for an odd length or any other character.
std::string HexToBytes(std::string_view hex);
// Upper-case digit pairs.
std::string BytesToHex(std::string_view bytes);

}  // namespace kuv
