#pragma once
// One hash over a resource's fields, so that an equal resource is found with
// one look-up.
#include <cstddef>
#include <functional>

namespace kuv {

template <class... Fields>
size_t HashFields(const Fields&... fields) {
  size_t seed = 0;
  ((seed ^= std::hash<Fields>{}(fields) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)), ...);
  return seed;
}

}  // namespace kuv
