#pragma once
// Tests only: damaged copies of valid inputs for the fuzz loops of the
// readers. Each copy takes one to three damages: a cut, flipped bits, a
// forged int32 (the lengths and counts a hostile peer would send) at any
// place, or a random byte.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace kuv::test {

inline std::string MutateBytes(std::string bytes, std::mt19937& random) {
  static const int32_t kForged[] = {0, -1, -65536, 7, 65535, 65536, 1 << 20, 1 << 30, INT32_MAX, INT32_MIN};
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (size_t damages = 1 + below(3); damages > 0 && !bytes.empty(); --damages) {
    switch (below(4)) {
      case 0:
        bytes.resize(below(bytes.size()));
        break;
      case 1:
        for (size_t flips = 1 + below(4); flips > 0; --flips) bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
        break;
      case 2:
        if (bytes.size() >= 4) {
          int32_t value = kForged[below(std::size(kForged))];
          std::memcpy(bytes.data() + below(bytes.size() - 3), &value, 4);
        }
        break;
      default:
        bytes[below(bytes.size())] = static_cast<char>(below(256));
        break;
    }
  }
  return bytes;
}

}  // namespace kuv::test
