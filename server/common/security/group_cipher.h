#pragma once
// The cipher of group records: Twofish with the 256-bit RIPEMD-256 digest of
// a password, chained as the records require (feedback_chain.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <cryptopp/twofish.h>

#include "server/common/security/elgamal.h"

namespace kuv {

class TGroupCipher {
 public:
  explicit TGroupCipher(std::string_view password);
  std::string Encipher(std::string_view plain) const;
  std::string Decipher(std::string_view cipher) const;
  // The digest that keys the cipher.
  static std::array<uint8_t, 32> KeyOf(std::string_view password);

 private:
  std::string Run(std::string_view in, bool encipher) const;

  CryptoPP::Twofish::Encryption encryption_;
  CryptoPP::Twofish::Decryption decryption_;
};

// "g|p|y" in decimal; raises "Assertion failure" when one is missing.
std::string GroupPassword(const TPublicKey& key);

// The 40 upper-case hexadecimal digits of the SHA-1 digest of the bytes.
std::string Sha1Text(std::string_view bytes);

}  // namespace kuv
