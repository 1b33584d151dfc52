// ISAAC: memory and results of 256 words; the step shifts a by 13, 6, 2 and 16
// in turn and indexes the memory with bits 2-9 and 10-17 of its words.
#include "server/common/security/random_isaac.h"

#include <string>

#include "platform/os/random_bytes.h"

namespace kuv {
namespace {

struct TIsaacState {
  TIsaacBlock rsl{};
  TIsaacBlock mem{};
  uint32_t a = 0, b = 0, c = 0;
  uint32_t count = 0;
};

TIsaacState& IsaacState() {
  static TIsaacState state;
  return state;
}

// Bits 2-9 of x pick the word: x = 0x404 gives 0x101, which the mask turns into index 1.
inline uint32_t IsaacInd(const TIsaacBlock& mem, uint32_t x) { return mem[(x >> 2) & 0xFF]; }

// One round replaces all 256 memory words and fills rsl. a, b and c carry over into the next
// round, and c grows by one each time.
void IsaacGenerate(TIsaacState& s) {
  s.c += 1;
  s.b += s.c;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t x = s.mem[i];
    switch (i & 3) {
      case 0: s.a ^= s.a << 13; break;
      case 1: s.a ^= s.a >> 6; break;
      case 2: s.a ^= s.a << 2; break;
      default: s.a ^= s.a >> 16; break;
    }
    // The partner word lies half the memory away: i = 200 reads word 72, which this round has
    // already replaced, while i = 10 reads word 138, still from the round before.
    s.a += s.mem[(i + 128) & 0xFF];
    const uint32_t y = IsaacInd(s.mem, x) + s.a + s.b;
    s.mem[i] = y;
    // mem[i] already holds y, so an index equal to i reads the new word; swapping these steps
    // would change the sequence.
    s.b = IsaacInd(s.mem, y >> 8) + x;
    s.rsl[i] = s.b;
  }
}

// Works in place through references into w. Each line uses words changed by the lines above it, so
// their order is part of the result.
void IsaacMix(uint32_t (&w)[8]) {
  uint32_t &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
  a ^= b << 11; d += a; b += c;
  b ^= c >> 2;  e += b; c += d;
  c ^= d << 8;  f += c; d += e;
  d ^= e >> 16; g += d; e += f;
  e ^= f << 10; h += e; f += g;
  f ^= g >> 4;  a += f; g += h;
  g ^= h << 8;  b += g; h += a;
  h ^= a >> 9;  c += h; a += b;
}

// Two passes of the mix over the seed (the result array), then the memory.
void IsaacInit(TIsaacState& s) {
  uint32_t w[8];
  for (uint32_t& v : w) v = 0x9E3779B9u;
  for (int i = 0; i < 4; ++i) IsaacMix(w);
  // The first pass overwrites all of mem from rsl, so the second reads the first one's output. w
  // is not reset between them, which lets the last seed words reach the first memory words.
  for (const TIsaacBlock* source : {&s.rsl, &s.mem}) {
    for (int i = 0; i < 256; i += 8) {
      for (int j = 0; j < 8; ++j) w[j] += (*source)[i + j];
      IsaacMix(w);
      for (int j = 0; j < 8; ++j) s.mem[i + j] = w[j];
    }
  }
  IsaacGenerate(s);
  s.count = 256;
}

TIsaacBlock OsSeed() {
  TIsaacBlock seed;
  RandomBytes(seed.data(), sizeof(seed));
  return seed;
}

}  // namespace

TIsaacBlock IsaacSeed(const TIsaacBlock& seed) {
  TIsaacState& s = IsaacState();
  // Clearing these and replacing both arrays makes the answer depend on seed alone, whatever an
  // earlier call left in the shared state.
  s.a = s.b = s.c = 0;
  s.rsl = seed;
  s.mem = seed;
  IsaacInit(s);
  IsaacGenerate(s);
  return s.rsl;
}

CryptoPP::Integer RandomNumber(int bits) { return RandomNumberFrom(bits, OsSeed); }

CryptoPP::Integer RandomNumberFrom(int bits, const std::function<TIsaacBlock()>& seeds) {
  if (bits <= 0) return CryptoPP::Integer::Zero();
  // A hex digit carries 4 bits: bits = 256 wants 64 digits, or 8 words.
  const size_t wanted = static_cast<size_t>(bits) / 4;
  std::string hex;
  while (hex.size() < static_cast<size_t>(bits) / 8 || hex.empty()) {
    const TIsaacBlock block = IsaacSeed(seeds());
    // Whole words are added, so bits = 10 wants 2 digits and gets 8. The hex.empty() test still
    // takes one word when bits is below 4 and wanted is 0.
    for (size_t i = 0; i < block.size() && (hex.size() < wanted || hex.empty()); ++i) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(block[i] >> shift) & 0xF];
    }
  }
  // The h suffix makes Crypto++ read the text as hexadecimal.
  CryptoPP::Integer n((hex + "h").c_str());
  // The first bits digits of its base-2 text.
  const unsigned count = n.BitCount();
  // With bits = 10 and a first word whose top bit is set, count is 32 and the shift by 22 keeps
  // the top 10 bits.
  if (count > static_cast<unsigned>(bits)) n >>= count - static_cast<unsigned>(bits);
  return n;
}

}  // namespace kuv
