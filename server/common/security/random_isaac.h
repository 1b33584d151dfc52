#pragma once
// The ISAAC generator as its author published it, and the random numbers that
// signing asks of it. The state is one per process and not locked.
#include <cryptopp/integer.h>

#include <array>
#include <cstdint>
#include <functional>

namespace kuv {

using TIsaacBlock = std::array<uint32_t, 256>;

// Seeds the generator with 256 words (a, b and c cleared) and answers the
// block that follows the one the initialisation made.
TIsaacBlock IsaacSeed(const TIsaacBlock& seed);

// A random non-negative integer of at most bits bits: result words of ISAAC
// blocks seeded from the operating system, the first word the highest.
CryptoPP::Integer RandomNumber(int bits);
// The same over blocks seeded from the given seeds.
CryptoPP::Integer RandomNumberFrom(int bits, const std::function<TIsaacBlock()>& seeds);

}  // namespace kuv
