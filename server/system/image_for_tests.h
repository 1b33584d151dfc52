#pragma once
// Tests only: a small PE32 image laid out by hand, its one section ".idata"
// at RVA 0x1000 (file offset 0x200) holding the import descriptors and then
// the library names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kuv::test {

inline std::string ImageImporting(const std::vector<std::string>& libraries) {
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  auto put16 = [](std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  constexpr uint32_t kSectionRva = 0x1000, kSectionFile = 0x200;
  std::string section((libraries.size() + 1) * 20, '\0');
  for (size_t i = 0; i < libraries.size(); ++i) {
    put32(section, i * 20, kSectionRva);  // lookup table, never followed
    put32(section, i * 20 + 12, kSectionRva + static_cast<uint32_t>(section.size()));
    put32(section, i * 20 + 16, kSectionRva);
    section += libraries[i] + '\0';
  }
  std::string image(kSectionFile, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  put32(image, 0x3C, 0x80);
  std::memcpy(&image[0x80], "PE\0\0", 4);
  put16(image, 0x84 + 2, 1);       // one section
  put16(image, 0x84 + 16, 0xE0);   // optional header size of PE32
  const size_t optional = 0x98;
  put16(image, optional, 0x10B);
  put32(image, optional + 92, 16);  // data directories
  put32(image, optional + 104, kSectionRva);
  put32(image, optional + 108, static_cast<uint32_t>(section.size()));
  const size_t header = optional + 0xE0;
  std::memcpy(&image[header], ".idata", 6);
  put32(image, header + 8, static_cast<uint32_t>(section.size()));
  put32(image, header + 12, kSectionRva);
  put32(image, header + 16, static_cast<uint32_t>(section.size()));
  put32(image, header + 20, kSectionFile);
  return image + section;
}

}  // namespace kuv::test
