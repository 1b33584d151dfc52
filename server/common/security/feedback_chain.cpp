/*
 * Runs a byte string of any length through the cipher, one whole block at a time, then the rest.
 * Both directions feed the cipher text back, so deciphering rebuilds the same feedback values.
 */
#include "server/common/security/feedback_chain.h"

#include <cstdint>
#include <vector>

namespace kuv {

std::string RunFeedbackChain(const CryptoPP::BlockTransformation& encryption,
                             const CryptoPP::BlockTransformation& decryption, std::string_view in, bool encipher) {
  const size_t blockSize = encryption.BlockSize();
  std::string out(in.size(), '\0');
  std::vector<uint8_t> feedback(blockSize, 0xFF), block(blockSize);
  encryption.ProcessBlock(feedback.data());
  const auto* input = reinterpret_cast<const uint8_t*>(in.data());
  auto* result = reinterpret_cast<uint8_t*>(out.data());
  size_t pos = 0;
  for (; pos + blockSize <= in.size(); pos += blockSize) {
    if (encipher) {
      for (size_t i = 0; i < blockSize; ++i) block[i] = input[pos + i] ^ feedback[i];
      encryption.ProcessAndXorBlock(block.data(), nullptr, result + pos);
      for (size_t i = 0; i < blockSize; ++i) feedback[i] ^= result[pos + i];
    } else {
      // D(C) gives P xor F, so xoring F once more leaves P; F must change only afterwards.
      decryption.ProcessAndXorBlock(input + pos, feedback.data(), result + pos);
      for (size_t i = 0; i < blockSize; ++i) feedback[i] ^= input[pos + i];
    }
  }
  if (pos < in.size()) {
    // Xoring twice with E(F) restores the bytes, so both directions use the encryption here.
    encryption.ProcessBlock(feedback.data());
    for (size_t i = 0; pos + i < in.size(); ++i) result[pos + i] = input[pos + i] ^ feedback[i];
  }
  return out;
}

}  // namespace kuv
