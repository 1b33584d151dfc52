#pragma once
// The hash tables of the operations mix a key's bits with the finaliser of
// splitmix64: every input bit reaches every output bit, so a table may pick
// its slot from the low bits.
#include <cstdint>

namespace kuv {

inline uint64_t MixedBits(uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

}  // namespace kuv
