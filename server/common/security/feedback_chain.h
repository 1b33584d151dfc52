#pragma once
// The chaining that the stored ciphers of the system share, over any block
// cipher: F starts as E(a block of FF); each whole block P becomes
// C = E(P xor F) and F becomes C xor F; a final partial block is xored with
// the first bytes of E(F). No padding: the output is as long as the input.
#include <string>
#include <string_view>

#include <cryptopp/cryptlib.h>

namespace kuv {

// encryption and decryption are the same cipher under the same key.
std::string RunFeedbackChain(const CryptoPP::BlockTransformation& encryption,
                             const CryptoPP::BlockTransformation& decryption, std::string_view in, bool encipher);

}  // namespace kuv
