// The byte formats and stamps of the module update loader, read from
// fixtures written by hand from their tables.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/loader/download_header.h"
#include "server/common/loader/file_request.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/le32_for_tests.h"
#include "server/common/loader/update_descriptor.h"

namespace kuv {
namespace {

TEST(FileRequest, RecordLayout) {
  // command 2, "apps\x.kuv", offset 300, 0; then the mask request.
  std::string hand = Le32(2) + '\x0a' + "apps\\x.kuv" + std::string(255 - 10, '\0') + Le32(300) + Le32(0);
  // The name field keeps its full 255 bytes whatever the name's length, which the byte before it
  // gives, 10 here: 4 + 1 + 255 + 4 + 4 = 268 bytes in all.
  ASSERT_EQ(hand.size(), kFileRequestSize);
  auto bytes = EncodeFileRequest({fcGetFile, "apps\\x.kuv", 300, 0});
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), hand);

  auto list = EncodeFileRequest({fcListFiles, "apps\\*!*.kuv", 0, kListRequestSecond});
  TFileRequest back = DecodeFileRequest(list);
  EXPECT_EQ(back.Command, 3);
  EXPECT_EQ(back.Name, "apps\\*!*.kuv");
  EXPECT_EQ(back.Second, 2147483647);
  // Second starts at 4 + 1 + 255 + 4 = 264, so the tail of the record is its four bytes, low byte
  // first: 2147483647 is 0x7FFFFFFF.
  EXPECT_EQ(std::string(list.begin() + 264, list.end()), "\xff\xff\xff\x7f");

  // Names are cut to 255 characters; a negative offset travels as it is.
  TFileRequest longName = DecodeFileRequest(EncodeFileRequest({fcBatchItem, std::string(300, 'a'), -5, 0}));
  EXPECT_EQ(longName.Name.size(), 255u);
  EXPECT_EQ(longName.First, -5);
}

TEST(DownloadHeader, SignatureZerosAndChecksum) {
  TMemoryStream written;
  WriteDownloadHeader(written, 0xA1B2C3D4);
  // The explicit length 8 keeps the four zero bytes, at which a string made from the bare literal
  // would stop; the checksum then follows low byte first.
  EXPECT_EQ(written.ToString(), std::string("TMPD\0\0\0\0", 8) + "\xd4\xc3\xb2\xa1");

  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {std::string("TMPD\0\0\0\0", 8) + Le32(0xA1B2C3D4) + "data", true},
      {std::string("TMPD\0xyz", 8) + Le32(0xA1B2C3D4), true},  // compared up to the zero byte
      {std::string("TMPD\0\0\0\0", 8) + Le32(1), false},       // another file's
      {std::string("TMPX\0\0\0\0", 8) + Le32(0xA1B2C3D4), false},
      {"TMPD", false},  // short
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    // The cases are read against the same expected checksum; a stream too short for the header
    // must give false rather than throw, and bytes after the header don't matter.
    EXPECT_EQ(ReadDownloadHeader(stream, 0xA1B2C3D4), c.valid) << c.bytes.size();
  }
}

TEST(FileStamp, ChecksumIsTheRegisterWithoutComplementAndAgeIsLocalDosTime) {
  ScratchFolder dir;
  WriteFileAtomic(dir / "abc", "abc");
  // The usual CRC-32 of "abc" is 0x352441C2; the stamp is the register before the final inversion,
  // and ~0x352441C2 is 0xCADBBE3D.
  EXPECT_EQ(FileChecksum(dir / "abc"), 0xCADBBE3Du);

  // 2024-03-05 14:37:58 local: date (44 << 9 | 3 << 5 | 5), time (14 << 11 | 37 << 5 | 29).
  uint32_t dos = (44u << 9 | 3u << 5 | 5u) << 16 | (14u << 11 | 37u << 5 | 29u);
  std::tm t{};
  // DOS years count from 1980 (2024 gives 44) and seconds are stored halved (58 gives 29), so only
  // an even second survives the trip back. A tm counts years from 1900 and months from 0, and
  // tm_isdst -1 lets mktime work out daylight saving.
  t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 37, t.tm_sec = 58, t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  EXPECT_EQ(DosDateTimeOf(when), dos);
  EXPECT_EQ(TimeOfDosDateTime(dos), when);
  ASSERT_TRUE(SetFileDosDateTime(dir / "abc", dos));
  EXPECT_EQ(FileDosDateTime(dir / "abc"), dos);
  EXPECT_EQ(FileDosDateTime(dir / "missing"), -1);
}

TEST(UpdateDescriptor, DefaultsLowBitsAndDeltaNamesBySignedOrUnsignedKey) {
  ScratchFolder dir;
  WriteFileAtomic(dir / "a.upd",
                  "[Attributes]\r\nCheckSum=8589934593\r\nAge=1484750848\r\nIsPack=1\r\n"
                  "[Diff_Files]\r\n12345=mod.diff\r\n-1=neg.diff\r\n"
                  "[source]\r\nWIN_10=mod10.dll\r\nELSE=modx.dll\r\n"
                  "[hard_dependencies]\r\ndep.dll=\r\nother.upd=\r\n");
  TUpdateDescriptor d(dir / "a.upd");
  EXPECT_TRUE(d.Exists());
  EXPECT_EQ(d.CheckSum(), 1u);  // the low 32 bits of 2^33 + 1
  EXPECT_EQ(d.Age(), 1484750848);
  EXPECT_TRUE(d.Flag("IsPack"));
  EXPECT_FALSE(d.Flag("IsFont"));
  // Read as a signed 32-bit value 0xFFFFFFFF is -1, the key in the fixture, while 12345 is the
  // same either way.
  EXPECT_EQ(d.DiffFileFor(12345), "mod.diff");
  EXPECT_EQ(d.DiffFileFor(0xFFFFFFFF), "neg.diff");  // the builder writes checksums signed
  EXPECT_EQ(d.DiffFileFor(7), "");
  EXPECT_EQ(d.SourceFor("WIN_10"), "mod10.dll");
  EXPECT_EQ(d.SourceFor("UNKNOWN"), "modx.dll");
  // The dependencies are the section's keys, in file order; their values are empty here.
  EXPECT_EQ(d.HardDependencies(), (std::vector<std::string>{"dep.dll", "other.upd"}));

  TUpdateDescriptor none(dir / "absent.upd");
  EXPECT_TRUE(none.Exists());
  EXPECT_EQ(none.CheckSum(), 0u);
  EXPECT_EQ(none.Age(), 0);
}

}  // namespace
}  // namespace kuv
