#include "server/common/hash/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/stream.h"

namespace kuv {
namespace {

TEST(CRC32, RegisterFormHasNoFinalComplement) {
  EXPECT_EQ(CRC32String("abc"), 0xCADBBE3Du);
  EXPECT_EQ(~CRC32String("123456789"), 0xCBF43926u);  // the standard check value
  EXPECT_EQ(CRC32String(""), 0xFFFFFFFFu);
}

TEST(CRC32, StreamCRC32IsTheStandardValue) {
  EXPECT_EQ(StreamCRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(StreamCRC32("abc", 3), ~CRC32String("abc"));
}

TEST(CRC32, ByteStepsMatchTheBufferRoutine) {
  uint32_t reg = 0;
  CRC32Init(reg);
  EXPECT_EQ(reg, kCRC32Start);
  for (char c : std::string("abc")) reg = CRC32Byte(static_cast<uint8_t>(c), reg);
  EXPECT_EQ(reg, 0xCADBBE3Du);
  // One step by hand: table[(FFFFFFFF xor 'a') and FF] xor 00FFFFFF.
  uint32_t entry = 0x9E;  // 0xFF ^ 'a'
  for (int k = 0; k < 8; ++k) entry = entry & 1 ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
  EXPECT_EQ(CRC32Byte('a', kCRC32Start), entry ^ 0x00FFFFFFu);
}

TEST(CRC32, StringAndStreamAgree) {
  std::string text(200000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + i / 7);
  TMemoryStream stream(text);
  EXPECT_EQ(CRC32Stream(stream), CRC32String(text));

  // From the position onwards, continuing a register.
  TMemoryStream tail(text);
  tail.SetPosition(1000);
  uint32_t head = CRC32Buffer(kCRC32Start, text.data(), 1000);
  EXPECT_EQ(CRC32Stream(tail, head), CRC32String(text));
}

}  // namespace
}  // namespace kuv
