/*
 * Follows the headers of a PE image to its import table and copies out the library names.
 * ReadImageImports takes the numeric fields through TImageBytes, whose empty result means that the
 * bytes are not there, so each value is tested before it is used. It gathers the section table
 * first, because the import directory and the names are given as RVAs, which RvaToOffset can turn
 * into file offsets only with that table. ReadImageImportsOfFile feeds it the bytes of a file.
 */
#include "server/system/image_imports.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/os/files.h"

namespace kuv {

namespace {

constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kMaxImportNameLength = 260;
// No real image imports from this many libraries; each descriptor of 20
// bytes could otherwise name up to 260 bytes, so that a large file became
// many times its size in names.
constexpr size_t kMaxImports = 4096;

// Little-endian reads that answer nothing past the end of the bytes.
class TImageBytes {
 public:
  explicit TImageBytes(std::string_view bytes) : bytes_(bytes) {}
  std::optional<uint32_t> U32(uint64_t at) const { return Le(at, 4); }
  std::optional<uint32_t> U16(uint64_t at) const { return Le(at, 2); }
  size_t Size() const { return bytes_.size(); }
  std::string_view From(uint64_t at) const { return at < bytes_.size() ? bytes_.substr(at) : std::string_view(); }

 private:
  std::optional<uint32_t> Le(uint64_t at, unsigned width) const {
    // The first test keeps the unsigned subtraction from wrapping for an offset past the end.
    if (at > bytes_.size() || bytes_.size() - at < width) return std::nullopt;
    uint32_t value = 0;
    // Takes the highest byte first: 0B 01 becomes 0x01, then 0x010B. The cast keeps a byte above
    // 0x7F from being sign-extended.
    for (unsigned i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes_[at + i]);
    return value;
  }
  std::string_view bytes_;
};

struct TImageSection {
  uint32_t VirtualAddress, Extent, RawOffset;
};

// File offset of a relative virtual address through the section table.
std::optional<uint64_t> RvaToOffset(const std::vector<TImageSection>& sections, uint32_t rva) {
  // With a section at 0x1000 and raw offset 0x200, RVA 0x1028 gives 0x228. The result may still
  // lie past the end of the image, which the reads check.
  for (const TImageSection& section : sections)
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.Extent)
      return uint64_t{section.RawOffset} + (rva - section.VirtualAddress);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ReadImageImports(std::string_view data) {
  const TImageBytes image(data);
  if (data.substr(0, 2) != "MZ") return {};
  auto peOffset = image.U32(0x3C);
  if (!peOffset || image.From(*peOffset).substr(0, 4) != std::string_view("PE\0\0", 4)) return {};
  const uint64_t coff = uint64_t{*peOffset} + 4, optional = coff + 20;
  auto sectionCount = image.U16(coff + 2), optionalSize = image.U16(coff + 16), magic = image.U16(optional);
  if (!sectionCount || !optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B)) return {};
  const uint64_t directories = optional + (*magic == 0x10B ? 92 : 108);
  auto directoryCount = image.U32(directories);
  // Directory 1 ends 20 bytes after the start of the count: 4 for the count and 8 for each of two
  // entries. For PE32 that is 92 + 20 = 112 bytes, which the optional header must cover.
  if (!directoryCount || *directoryCount < 2 || directories + 4 + 16 > optional + *optionalSize) return {};
  auto importRva = image.U32(directories + 4 + 8);
  if (!importRva || *importRva == 0) return {};

  std::vector<TImageSection> sections;
  const uint64_t sectionTable = optional + *optionalSize;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    const uint64_t at = sectionTable + uint64_t{i} * kSectionHeaderSize;
    auto virtualSize = image.U32(at + 8), address = image.U32(at + 12), rawSize = image.U32(at + 16),
         rawOffset = image.U32(at + 20);
    if (!virtualSize || !address || !rawSize || !rawOffset) return {};
    sections.push_back({*address, std::max(*virtualSize, *rawSize), *rawOffset});
  }

  std::vector<std::string> names;
  auto table = RvaToOffset(sections, *importRva);
  if (!table) return {};
  // Each descriptor takes 20 bytes of the image, so the walk ends with them.
  for (uint64_t at = *table;; at += kImportDescriptorSize) {
    auto nameRva = image.U32(at + 12), firstThunk = image.U32(at + 16), lookup = image.U32(at);
    // Running out of bytes ends the walk but keeps the names found so far.
    if (!nameRva || !firstThunk || !lookup) break;
    if (*nameRva == 0 && *firstThunk == 0 && *lookup == 0) break;
    auto nameAt = RvaToOffset(sections, *nameRva);
    if (!nameAt) continue;
    // One character more than the limit, so that the 0 after a 260-character name is still seen; a
    // longer name shows none and is skipped.
    std::string_view rest = image.From(*nameAt).substr(0, kMaxImportNameLength + 1);
    size_t end = rest.find('\0');
    if (end == std::string_view::npos || end == 0) continue;
    if (names.size() == kMaxImports) return {};
    names.emplace_back(rest.substr(0, end));
  }
  return names;
}

std::vector<std::string> ReadImageImportsOfFile(const std::string& path) {
  try {
    return ReadImageImports(ReadFileBytes(path));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace kuv
