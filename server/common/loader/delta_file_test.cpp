/*
 * Checks the header against fixed bytes, then changes one field at a time to show which of them
 * the reader looks at.
 */
#include "server/common/loader/delta_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kuv {
namespace {

// The length is given because the text contains zeros, at which a plain C string would end.
const std::string kHeader("UPDF\0\0\x01\0" "\x78\x56\x34\x12" "\xef\xcd\xab\x90", 16);

TEST(DeltaFile, HeaderHasTheDocumentedBytes) {
  TMemoryStream written;
  WriteDeltaFileHeader(written, 0x12345678u, 0x90ABCDEFu);
  EXPECT_EQ(written.ToString(), kHeader);

  TMemoryStream read(kHeader + "delta");
  EXPECT_TRUE(ReadDeltaFileHeader(read, 0x90ABCDEFu));
  EXPECT_EQ(read.Position(), 16);  // the delta stream follows
}

TEST(DeltaFile, ReaderRefusesOtherSignaturesAndChecksums) {
  // Overwrites as many bytes as it is given, so the header keeps its 16 bytes. Bytes 5 to 7 may
  // differ because the zero at 4 already ends the signature.
  auto with = [](size_t at, const std::string& bytes) { return std::string(kHeader).replace(at, bytes.size(), bytes); };
  struct {
    const char* name;
    std::string header;
    bool accepted;
  } cases[] = {
      {"other builder bytes", with(5, std::string("\x07\x09\x07", 3)) , true},
      {"other base checksum", with(8, "abcd"), true},
      {"other new checksum", with(12, "abcd"), false},
      {"other signature", with(0, "UPDX"), false},
      {"longer text", with(4, "X"), false},
      {"no zero in six bytes", with(4, "XY"), false},
      {"short", kHeader.substr(0, 15), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(c.header);
    EXPECT_EQ(ReadDeltaFileHeader(stream, 0x90ABCDEFu), c.accepted);
  }
}

}  // namespace
}  // namespace kuv
