#include "server/common/security/users/user_record.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "server/common/security/users/user_store_for_tests.h"
#include "server/common/security/group_cipher.h"

namespace kuv {
namespace {

using test::ErrorOf;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// A credential block of version 7, written by hand from the layout: name
// "ana", p = 0x0102 (one word), g = -5, y = 2^64 + 3 (two words), x and the
// private key absent, the signature texts "s" and "".
const std::string kCredentialsV7 =
    Bytes({3, 0}) + "ana" +
    Bytes({0, 1, 0x02, 0x01, 0, 0, 0, 0, 0, 0}) +
    Bytes({1, 1, 5, 0, 0, 0, 0, 0, 0, 0}) +
    Bytes({0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) +
    Bytes({0, 0}) + Bytes({0, 0}) +
    Bytes({1, 0}) + "s" + Bytes({0, 0});

TEST(UserRecord, ACredentialBlockWrittenByHandReadsAndWritesBack) {
  const TUserCredentials c = ReadUserCredentials(kCredentialsV7, 7);
  EXPECT_EQ(c.Name, "ana");
  EXPECT_EQ(*c.PublicKey.P, CryptoPP::Integer(0x0102));
  EXPECT_EQ(*c.PublicKey.G, CryptoPP::Integer(-5));
  EXPECT_EQ(*c.PublicKey.Y, (CryptoPP::Integer::Power2(64) + 3));
  EXPECT_FALSE(c.PublicKey.X.has_value()) << "count 0 reads as absent";
  EXPECT_FALSE(c.PrivateKey.K.has_value());
  EXPECT_EQ(c.Signature.A, "s");
  EXPECT_EQ(WriteUserCredentials(c, 7), kCredentialsV7);

  // Version 6 has no private key: the two bytes of it are left over.
  EXPECT_EQ(ErrorOf([] { ReadUserCredentials(kCredentialsV7, 6); }), "Stream read error");
  EXPECT_EQ(ErrorOf([] { ReadUserCredentials(kCredentialsV7.substr(0, kCredentialsV7.size() - 1), 7); }),
            "Stream read error");
}

TEST(UserRecord, AStoredNameOverFiftyBytesReadsAsEmpty) {
  for (size_t length : {50u, 51u}) {
    const std::string block = Bytes({static_cast<int>(length), 0}) + std::string(length, 'n') + Bytes({0, 0, 0, 0, 0, 0, 0, 0}) +
                              Bytes({0, 0, 0, 0});
    EXPECT_EQ(ReadUserCredentials(block, 1).Name.size(), length == 50 ? 50u : 0u) << length;
  }
}

TEST(UserRecord, UserDataReadsTheFieldsOfItsVersion) {
  std::string texts;
  for (const char* t : {"ana", "root\\USUARIOS", "D", "ana@x", "", "e"}) texts += Bytes({static_cast<int>(strlen(t)), 0}) + t;
  // Version 1: the six texts and the access byte.
  const TUserData v1 = ReadUserData(texts + Bytes({7}), 1);
  EXPECT_EQ(v1.Texts[TUserData::kRecipient], "ana@x");
  EXPECT_EQ(v1.Texts[5], "e");
  EXPECT_EQ(v1.Access, 7);
  // Version 7: three texts, the access byte, validity, first and last hours, one text, the change date.
  const std::string v7Bytes = texts + Bytes({1, 0}) + "b" + Bytes({0, 0, 0, 0}) + Bytes({2}) + Bytes({2, 0}) + "30" +
                              Bytes({1, 0}) + "8" + Bytes({2, 0}) + "17" + Bytes({0, 0}) + Bytes({7, 0}) + "46000.5";
  const TUserData v7 = ReadUserData(v7Bytes, 7);
  EXPECT_EQ(v7.Text2, "b");
  EXPECT_EQ(v7.Access, 2);
  EXPECT_EQ(v7.ValidityDays, "30");
  EXPECT_EQ(v7.FirstHour, "8");
  EXPECT_EQ(v7.LastHour, "17");
  EXPECT_EQ(v7.PasswordChanged, "46000.5");
  EXPECT_EQ(WriteUserData(v7, 7), v7Bytes);
  EXPECT_EQ(ErrorOf([&] { ReadUserData(v7Bytes, 9); }), "Stream read error") << "version 9 has one more text";
  EXPECT_EQ(WriteUserData(ReadUserData(v7Bytes + Bytes({0, 0}), 9), 9), v7Bytes + Bytes({0, 0}));
}

TEST(UserRecord, TheRecordIsAVersionByteThreeTextsAndTheSignature) {
  const std::string bytes = Bytes({9, 2, 0, 'c', 'c', 1, 0, 'd', 1, 0, 'a', 2, 0, 'b', 'b'});
  const TUserRecord record = ReadUserRecord(bytes);
  EXPECT_EQ(record.Version, 9);
  EXPECT_EQ(record.Credentials, "cc");
  EXPECT_EQ(record.Data, "d");
  EXPECT_EQ(record.Signature.A, "a");
  EXPECT_EQ(record.Signature.B, "bb");
  EXPECT_EQ(WriteUserRecord(record), bytes);
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_EQ(ErrorOf([&] { ReadUserRecord(bytes.substr(0, cut)); }), "Stream read error") << cut;
  EXPECT_EQ(ErrorOf([&] { ReadUserRecord(bytes + "x"); }), "Stream read error");
}

TEST(UserRecord, ThePasswordKeyIsThePasswordEncipheredUnderItselfInHex) {
  const std::string key = PasswordKey("segredo");
  const std::string enciphered = TGroupCipher("segredo").Encipher("segredo");
  ASSERT_EQ(key.size(), 2 * enciphered.size());
  EXPECT_EQ(key.substr(0, 2), (std::string{"0123456789ABCDEF"[static_cast<uint8_t>(enciphered[0]) >> 4],
                                           "0123456789ABCDEF"[static_cast<uint8_t>(enciphered[0]) & 15]}));
  EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(PasswordKey("segredO"), key);
}

}  // namespace
}  // namespace kuv
