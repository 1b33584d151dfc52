/*
 * Signs and verifies texts with ElGamal numbers and converts those numbers to and from base-2 and
 * base-256 texts. Both signing routes check that the key is complete, settle on a nonce prime to
 * p-1, compute the two halves in one helper and return what verification says of them. A key whose
 * y does not fit its x is thus normally noticed at signing. The functions share no state between
 * calls.
 */
#include "server/common/security/elgamal.h"

#include <cryptopp/misc.h>
#include <cryptopp/modarith.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>

#include <vector>

#include "platform/core/exception.h"

namespace kuv {

using CryptoPP::Integer;

namespace {

// Nonce draws are bounded so that a modulus with no usable nonce (bad key
// input) fails the signature instead of looping.
constexpr int kNonceTries = 1000;

void AssertPresent(const TBigNumber& n) {
  if (!n) throw Exception("Assertion failure");
}

// Only the modulus-sized arithmetic of the formula; a and b come out reduced.
void SignWith(const TPublicKey& pub, const Integer& k, const Integer& m, TSignature& sig) {
  const Integer& p = *pub.P;
  const Integer pm1 = p - Integer::One();
  const Integer a = a_exp_b_mod_c(*pub.G, k, p);
  // b solves m = x*a + k*b modulo p-1. With p 23, g 5, x 6, k 3 and the text "A" (65), a is 10,
  // diff is 21 - 16 = 5, the inverse of 3 modulo 22 is 15, and b is 75 % 22 = 9.
  Integer diff = (m % pm1) - ((*pub.X * a) % pm1);
  // Both terms are already below p-1, so one addition is enough to make a negative difference
  // positive.
  if (diff.IsNegative()) diff += pm1;
  const Integer b = (diff * k.InverseMod(pm1)) % pm1;
  sig.A = NumberToBase256(a);
  sig.B = NumberToBase256(b);
}

void AssertKey(const TPublicKey& pub) {
  AssertPresent(pub.P);
  AssertPresent(pub.G);
  AssertPresent(pub.Y);
  AssertPresent(pub.X);
}

}  // namespace

Integer Base2ToNumber(const std::string& text) {
  Integer n;
  const size_t bits = text.size();
  for (size_t i = 0; i < bits; ++i)
    if (text[i] == '1') n.SetBit(bits - 1 - i);
  return n;
}

std::string NumberToBase2(const Integer& n) {
  const unsigned bits = n.BitCount();
  if (bits == 0) return "0";
  std::string text(bits, '0');
  for (unsigned i = 0; i < bits; ++i)
    if (n.GetBit(i)) text[bits - 1 - i] = '1';
  return text;
}

Integer Base256ToNumber(const std::string& bytes) {
  return Integer(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

std::string NumberToBase256(const Integer& n) {
  std::string bytes(n.MinEncodedSize(), '\0');
  n.Encode(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
  return bytes;
}

std::string NumberToDecimal(const Integer& n) { return CryptoPP::IntToString(n, 10); }

void StrToPublicKey(const std::string& text, TPublicKey& key) {
  key = TPublicKey{};
  TBigNumber* numbers[] = {&key.P, &key.G, &key.Y, &key.X};
  size_t start = 0;
  for (TBigNumber* number : numbers) {
    const size_t end = text.find(';', start);
    if (end == std::string::npos) break;
    // An empty place leaves its number missing but still uses up the position: in "101;;11;" g is
    // missing and y is 3.
    if (end > start) *number = Base2ToNumber(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string PublicKeyToStr(const TPublicKey& key) {
  std::string text;
  for (const TBigNumber* number : {&key.P, &key.G, &key.Y, &key.X})
    if (*number) text += NumberToBase2(**number) + ";";
  return text;
}

void StrToPrivateKey(const std::string& text, TPrivateKey& key) {
  key.K.reset();
  if (!text.empty()) key.K = Base2ToNumber(text);
}

bool ElGamalSignWithNonce(const TPublicKey& pub, const Integer& k, const std::string& text, TSignature& sig) {
  AssertKey(pub);
  const Integer& p = *pub.P;
  // Only a nonce without a common factor with p-1 has the inverse modulo p-1 that SignWith
  // multiplies by.
  if (p <= Integer::Two() || k.IsZero() || Integer::Gcd(k, p - Integer::One()) != Integer::One()) return false;
  SignWith(pub, k, Base256ToNumber(text), sig);
  return ElGamalVerify(pub, text, sig);
}

bool ElGamalSign(const TPublicKey& pub, const TPrivateKey&, const std::string& text, TSignature& sig) {
  AssertKey(pub);
  const Integer& p = *pub.P;
  // For p 3 the range [2, p-2] would run from 2 to 1; from 5 up it holds at least one value prime
  // to p-1, namely p-2.
  if (p < Integer(5)) return false;
  const Integer pm1 = p - Integer::One();
  CryptoPP::NonblockingRng os;
  for (int i = 0; i < kNonceTries; ++i) {
    const Integer k(os, Integer::Two(), p - Integer::Two());
    if (Integer::Gcd(k, pm1) == Integer::One()) {
      SignWith(pub, k, Base256ToNumber(text), sig);
      return ElGamalVerify(pub, text, sig);
    }
  }
  return false;
}

bool ElGamalVerify(const TPublicKey& pub, const std::string& text, const TSignature& sig) {
  if (!pub.P || !pub.G || !pub.Y || sig.A.empty() || sig.B.empty() || text.empty()) return false;
  const Integer& p = *pub.P;
  const Integer a = Base256ToNumber(sig.A);
  // This also turns away a modulus of 0 or 1 before any arithmetic modulo p, as a is at least 1 by
  // the second test.
  if (a.IsZero() || a >= p) return false;
  const Integer b = Base256ToNumber(sig.B);
  const Integer left = a_exp_b_mod_c(*pub.G, Base256ToNumber(text), p);
  // y^a * a^b in one simultaneous exponentiation (Montgomery form for an odd
  // modulus): a third less work than two powers and a product.
  const Integer right = CryptoPP::ModularArithmetic(p).CascadeExponentiate(*pub.Y, a, a, b);
  return left == right;
}

TPublicKey GenerateElGamalKey(unsigned bits) {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::PrimeAndGenerator pg(1, rng, bits);
  TPublicKey key;
  key.P = pg.Prime();
  key.G = pg.Generator();
  // p is 2q+1 and g has the prime order q, so exponents from q up would only repeat values of y.
  key.X = Integer(rng, Integer::Two(), pg.SubPrime() - Integer::One());
  key.Y = a_exp_b_mod_c(*key.G, *key.X, *key.P);
  return key;
}

}  // namespace kuv
