#pragma once
// Tests only: pack contents laid out by hand from the format's table, and
// zlib at both ends of them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace kuv::test {

inline std::string Le32(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return bytes;
}

// One entry as the format's table lays it out.
inline std::string Entry(const std::string& path, const std::string& data, char end = 0) {
  return Le32(static_cast<int32_t>(path.size())) + path + Le32(static_cast<int32_t>(data.size())) + data +
         std::string(1, end);
}

inline std::string Deflate(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
  out.resize(size);
  return out;
}

inline std::string Inflate(const std::string& bytes) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                       bytes.size()),
            Z_OK);
  out.resize(size);
  return out;
}

}  // namespace kuv::test
