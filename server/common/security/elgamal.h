#pragma once
// ElGamal signatures over big integers, and the key texts of the security
// store. Numbers that a key text does not give are empty (std::nullopt),
// which differs from zero.
#include <cryptopp/integer.h>

#include <optional>
#include <string>

namespace kuv {

using TBigNumber = std::optional<CryptoPP::Integer>;

// p, g, y and the signing exponent x (which the record carries despite its
// name); verification uses p, g and y only.
struct TPublicKey {
  TBigNumber P, G, Y, X;
};

// The nonce the original signed with. It is parsed and kept, never used:
// every signature draws a fresh nonce, since a repeated one gives away x.
struct TPrivateKey {
  TBigNumber K;
};

// The two halves, each the base-256 text (big-endian bytes, shortest) of its number.
struct TSignature {
  std::string A, B;
};

// "p;g;y;x;": base-2 numbers each closed by ";"; text after the last ";" and
// numbers after the fourth are ignored. Any character other than "1" is a 0 bit.
void StrToPublicKey(const std::string& text, TPublicKey& key);
std::string PublicKeyToStr(const TPublicKey& key);
// One base-2 text.
void StrToPrivateKey(const std::string& text, TPrivateKey& key);

// Base-2 texts: most significant bit first, "0" for zero.
CryptoPP::Integer Base2ToNumber(const std::string& text);
std::string NumberToBase2(const CryptoPP::Integer& n);
// Base-256 texts: the shortest big-endian bytes ("\0" for zero).
CryptoPP::Integer Base256ToNumber(const std::string& bytes);
std::string NumberToBase256(const CryptoPP::Integer& n);
std::string NumberToDecimal(const CryptoPP::Integer& n);

// Signs text with a nonce drawn from the operating system, uniform in
// [2, p-2] and prime to p-1. True when the new signature verifies. A missing
// p, g, y or x raises "Assertion failure".
bool ElGamalSign(const TPublicKey& pub, const TPrivateKey& priv, const std::string& text, TSignature& sig);
// The same with the given nonce: for tests that need a known signature only.
bool ElGamalSignWithNonce(const TPublicKey& pub, const CryptoPP::Integer& k, const std::string& text,
                          TSignature& sig);
// g^m = y^a * a^b (mod p), m the text's bytes read big-endian; false when
// p, g, y, a, b or the text is empty or a lies outside (0, p).
bool ElGamalVerify(const TPublicKey& pub, const std::string& text, const TSignature& sig);

// A new key pair of that size from a safe prime and its generator (p, g, y, x).
TPublicKey GenerateElGamalKey(unsigned bits);

}  // namespace kuv
