// The record cipher and the group record against the bytes of the examples.
#include "server/common/security/group_cipher.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "server/common/security/group_record.h"

namespace kuv {
namespace {

// Spaces may stand between pairs of digits, so the byte strings below can be grouped by field; a
// pair itself must not be split.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up is negative, and without the cast the index would
    // fall outside the table.
    hex += kHexDigits[static_cast<uint8_t>(c) >> 4];
    hex += kHexDigits[static_cast<uint8_t>(c) & 0xF];
  }
  return hex;
}

// In decimal the text reads p = 23, g = 5, y = 8 and x = 6, which fit together: 5^6 mod 23 = 8.
TPublicKey ToyKey() {
  TPublicKey key;
  StrToPublicKey("10111;101;1000;110;", key);
  return key;
}

TEST(GroupCipher, TheToyKeysPasswordKeysTwofish) {
  EXPECT_EQ(GroupPassword(ToyKey()), "5|23|8");
  const auto key = TGroupCipher::KeyOf("5|23|8");
  EXPECT_EQ(ToHex(std::string_view(reinterpret_cast<const char*>(key.data()), key.size())),
            "164f1ce755d117f0bad1b87facdf72e406054a16d0325ec2104f28aca9d0acd0");
  const TGroupCipher cipher("5|23|8");
  // Twenty characters make one whole 16-byte block and a partial block of 4, so both branches of
  // the chain are checked.
  EXPECT_EQ(ToHex(cipher.Encipher("0123456789ABCDEFGHIJ")), "ee3e0f0ba5735d4801870f2e1eb7c208ff24050d");
  EXPECT_EQ(cipher.Decipher(FromHex("ee3e0f0ba5735d4801870f2e1eb7c208ff24050d")), "0123456789ABCDEFGHIJ");
}

TEST(GroupCipher, RoundTripsEveryLengthAndChains) {
  const TGroupCipher cipher("7|1234567|99");
  std::string plain;
  for (size_t n = 0; n <= 100; ++n) {
    // At this point plain holds n bytes, since the loop adds one after the checks; 0 to 100 covers
    // the empty text, exact multiples of 16 and partial blocks.
    const std::string enciphered = cipher.Encipher(plain);
    ASSERT_EQ(enciphered.size(), n);
    ASSERT_EQ(cipher.Decipher(enciphered), plain) << n;
    plain += static_cast<char>(n * 37);
  }
  // Equal blocks encipher differently, and a changed block changes those after it.
  const std::string same(48, 'x');
  const std::string out = cipher.Encipher(same);
  EXPECT_NE(out.substr(0, 16), out.substr(16, 16));
  std::string changed = same;
  changed[3] = 'y';
  // Byte 3 lies in the first block and the comparison starts at byte 32, so the change must have
  // carried through to the third.
  EXPECT_NE(cipher.Encipher(changed).substr(32), out.substr(32));
  EXPECT_THROW(GroupPassword(TPublicKey{}), Exception);
}

TEST(GroupRecord, TheToyRootSignedWithNonceThree) {
  TGroupBody body;
  body.Name = "root";
  const std::string plain = WriteGroupBody(body);
  ASSERT_EQ(ToHex(plain), "02000400726f6f7400000000ffffffff000000000000000000000000");
  TGroupRecord record;
  record.Body = TGroupCipher(GroupPassword(ToyKey())).Encipher(plain);
  // With nonce 3 the first half is 5^3 mod 23 = 10, stored as 0a. The nonce shares no factor with
  // p - 1 = 22, as ElGamal requires.
  ASSERT_TRUE(ElGamalSignWithNonce(ToyKey(), CryptoPP::Integer(3), Sha1Text(record.Body), record.Signature));
  const std::string stored = WriteGroupRecord(record);
  // The trailing 1c is 28, the body's length: 2 for the version, 6 for the name, 8 for the
  // counters and 12 for three zero counts.
  EXPECT_EQ(ToHex(stored), "f6cafe99f93b07dd7817cc158f239b1887c303cac06e43e8494cc8e1" "01000a" "01000d" "1c000000");
  const TGroupRecord read = ReadGroupRecord(stored);
  EXPECT_EQ(read.Body, record.Body);
  EXPECT_EQ(read.Signature.A, "\x0a");
  EXPECT_EQ(read.Signature.B, "\x0d");
}

TEST(GroupRecord, MalformedRecordsAndBodiesAreLoadErrors) {
  const std::string records[] = {
      "",
      FromHex("0100"),
      FromHex("aa 0100 0a 0100 0d 02000000"),        // L past the signature
      FromHex("aa 0100 0a 0100 0d ffffffff"),        // negative L
      FromHex("aa 0100 0a 0500 0d 01000000"),        // b runs over L
      FromHex("aa 0100 0a 0100 0d ff 01000000"),     // a byte left over
      FromHex("aa 0100 0a 01000000"),                // no b
  };
  for (const std::string& bytes : records) {
    try {
      ReadGroupRecord(bytes);
      // Reached only when the reader accepts the malformed bytes.
      ADD_FAILURE() << ToHex(bytes);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), kGroupLoadError) << ToHex(bytes);
    }
  }
  TGroupBody body;
  body.Name = "a";
  body.Lists.push_back({"L", 5, {{0, "k"}, {7, "j"}}, {{"*", "x", 2}}});
  body.Filters.push_back({"f", "1", "2"});
  body.Members.push_back({"root", true});
  body.Members.push_back({"b", false});
  const std::string good = WriteGroupBody(body);
  const TGroupBody read = ReadGroupBody(good);
  // The writer replaced "root", and the reader does not turn it back.
  EXPECT_EQ(read.Members[0].Name, "Grupo Mestre");
  EXPECT_TRUE(read.Members[0].HasMembers);
  EXPECT_EQ(read.Lists[0].Accesses[1].State, 7) << "the reader keeps states; the list maps them";
  EXPECT_EQ(read.Lists[0].Rules[0].Kind, 2);
  EXPECT_EQ(read.Filters[0].Text2, "2");
  // In turn: a byte short, a byte too many, version 3, and a list count of 2147483647 right after
  // the 13 bytes of version, name and counters.
  const std::string bodies[] = {good.substr(0, good.size() - 1), good + "x", FromHex("0300 0000") + good.substr(4),
                                good.substr(0, 13) + FromHex("ffffff7f")};
  for (const std::string& bytes : bodies) EXPECT_THROW(ReadGroupBody(bytes), Exception) << ToHex(bytes);
  // Version 1 has no data filters.
  TGroupBody v1 = ReadGroupBody(FromHex("0100 0100 61 00000000 ffffffff 00000000 00000000"));
  EXPECT_EQ(v1.Name, "a");
  EXPECT_TRUE(v1.Filters.empty());
}

}  // namespace
}  // namespace kuv
