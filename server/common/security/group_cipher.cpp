#include "server/common/security/group_cipher.h"

#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>

#include "platform/core/exception.h"

namespace kuv {
namespace {

constexpr size_t kBlock = 16;
using TBlock = std::array<uint8_t, kBlock>;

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
  std::string out(in.size(), '\0');
  TBlock feedback;
  feedback.fill(0xFF);
  encryption_.ProcessBlock(feedback.data());
  size_t pos = 0;
  for (; pos + kBlock <= in.size(); pos += kBlock) {
    TBlock block;
    auto* result = reinterpret_cast<uint8_t*>(out.data() + pos);
    if (encipher) {
      for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<uint8_t>(in[pos + i]) ^ feedback[i];
      encryption_.ProcessAndXorBlock(block.data(), nullptr, result);
      for (size_t i = 0; i < kBlock; ++i) feedback[i] ^= result[i];
    } else {
      decryption_.ProcessAndXorBlock(BytesOf(in.substr(pos, kBlock)), feedback.data(), result);
      for (size_t i = 0; i < kBlock; ++i) feedback[i] ^= static_cast<uint8_t>(in[pos + i]);
    }
  }
  if (pos < in.size()) {
    encryption_.ProcessBlock(feedback.data());
    for (size_t i = 0; pos + i < in.size(); ++i) out[pos + i] = static_cast<char>(in[pos + i] ^ feedback[i]);
  }
  return out;
}

std::string TGroupCipher::Encipher(std::string_view plain) const { return Run(plain, true); }
std::string TGroupCipher::Decipher(std::string_view cipher) const { return Run(cipher, false); }

std::string GroupPassword(const TPublicKey& key) {
  if (!key.G || !key.P || !key.Y) throw Exception("Assertion failure");
  return NumberToDecimal(*key.G) + "|" + NumberToDecimal(*key.P) + "|" + NumberToDecimal(*key.Y);
}

std::string Sha1Text(std::string_view bytes) {
  CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
  CryptoPP::SHA1().CalculateDigest(digest, BytesOf(bytes), bytes.size());
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (CryptoPP::byte b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

}  // namespace kuv
