// Card numbers: masking, the cipher's chaining against a hand-built
// cipher text, the card key setting and malformed stored texts.
#include "reports/barcode/card_number.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "platform/values/value_errors.h"
#include "reports/barcode/card_cipher.h"

namespace kuv {
namespace {

// Short numbers are filled with zeros on the left, so the visible four are the number's own last
// digits. A number of 20 digits is cut at the end first, and the visible four are then its digits
// 13 to 16.
TEST(MaskCardNumber, KeepsTheLastFourOfSixteenDigits) {
  struct Case {
    std::string number;
    bool mask;
    std::string expected;
  } cases[] = {
      {"", true, "************0000"},
      {"1234", true, "************1234"},
      {"4111 1111-1111 9876", true, "************9876"},
      {"12345678901234567890", true, "************3456"},  // cut to the first 16
      {"12ab34", false, "0000000000001234"},
      {"12345678901234567890", false, "1234567890123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskCardNumber(c.number, c.mask), c.expected) << c.number;
}

// The chain written out by hand for one whole block and a 3-byte tail:
// F = E(FF x 8); C1 = E(P1 xor F); F = C1 xor F; C2 = P2 xor E(F).
TEST(CardCipher, ChainsSaferBlocksAsTheStoredCiphers) {
  // The key comes from the class itself, so this test checks the chaining and not the derivation
  // of the key.
  const std::array<uint8_t, 16> key = TCardCipher::KeyOf("chave de teste");
  CryptoPP::SAFER_SK::Encryption e;
  // Must equal the round count in card_cipher.cpp, or the two cipher texts differ.
  e.SetKeyWithRounds(key.data(), key.size(), 10);
  // Eleven characters make one block of 8 bytes and a tail of 3, so both branches of the chain are
  // used.
  const std::string plain = "41111234567";
  uint8_t f[8], block[8], c1[8];
  std::fill(std::begin(f), std::end(f), 0xFF);
  e.ProcessBlock(f);
  for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(plain[i]) ^ f[i];
  // With a null xor block this writes the encrypted block to c1 and leaves the input as it is.
  e.ProcessAndXorBlock(block, nullptr, c1);
  for (int i = 0; i < 8; ++i) f[i] ^= c1[i];
  e.ProcessBlock(f);
  std::string expected(reinterpret_cast<const char*>(c1), 8);
  // The tail is only xored with the chain value, so the cipher text is as long as the plain text,
  // 11 bytes.
  for (int i = 0; i < 3; ++i) expected += static_cast<char>(plain[8 + i] ^ f[i]);

  const TCardCipher cipher("chave de teste");
  EXPECT_EQ(cipher.Encipher(plain), expected);
  EXPECT_EQ(cipher.Decipher(expected), plain);
  EXPECT_NE(TCardCipher("outra chave").Decipher(expected), plain);
}

TEST(CardCipher, HexTextReadsBothCasesAndRefusesTheRest) {
  // The length is given because the text starts with a zero byte, where a plain literal would end.
  EXPECT_EQ(HexToBytes("00fFa5"), std::string("\x00\xFF\xA5", 3));
  EXPECT_EQ(BytesToHex(std::string("\x00\xFF\xA5", 3)), "00FFA5");
  // "0" fails on its odd length. The others have an even length and fail on a character, such as
  // the space in "1 2 " or the x in "0x10".
  for (const char* bad : {"0", "0G", "zz", "1 2 ", "0x10"}) EXPECT_THROW(HexToBytes(bad), EConvertError) << bad;
}

class CardKeySetting : public ::testing::Test {
 protected:
  void Configure(const std::string& key, mode_t mode) {
    folder_.Put("kuvserver.ini", "[REPORTS]\r\nCARD_KEY_FILE=cartao.key\r\n");
    // The added newline must not become part of the key: the decryption test enciphers with the
    // bare key and still expects a match.
    folder_.Put("cartao.key", key + "\n");
    // Set explicitly, because the mode of a newly made file depends on the process's umask.
    chmod((folder_ / "cartao.key").c_str(), mode);
  }
  ScratchProgramFolder folder_{"kuvserver"};
};

TEST_F(CardKeySetting, AnEncipheredNumberDecryptsAndMasks) {
  Configure("chave de teste", 0600);
  const std::string stored = BytesToHex(TCardCipher("chave de teste").Encipher("5500 0000 0000 1234"));
  // Decryption gives back the spaces as they were stored; only the masking step drops them.
  EXPECT_EQ(DecryptCardNumber(stored), "5500 0000 0000 1234");
  EXPECT_EQ(FormatCardNumber(stored), "************1234");
  EXPECT_EQ(FormatCardNumber(""), "************0000");
}

TEST_F(CardKeySetting, WithoutTheSettingOnlyAnEmptyTextFormats) {
  folder_.Put("kuvserver.ini", "[SERVER]\r\n");
  EXPECT_EQ(FormatCardNumber(""), "************0000");
  try {
    // The text is valid hexadecimal on purpose, since the format check runs before the key is
    // asked for and would otherwise raise first.
    FormatCardNumber("00112233");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Chave de cartão não configurada"_w));
  }
}

TEST_F(CardKeySetting, AKeyFileOthersMayReadIsRefused) {
  // Mode 0644 lets the group and others read the file, which is enough for the refusal.
  Configure("chave de teste", 0644);
  try {
    FormatCardNumber("00112233");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("privado ao dono"), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message().find("chave de teste"), std::string::npos) << "the key shows in the message";
  }
}

TEST_F(CardKeySetting, RandomStoredTextsDecryptOrFailAsHexadecimal) {
  Configure("chave de teste", 0600);
  std::mt19937 rng(11);
  // Mixes in x, G, a space, a zero byte and a dash to spoil some texts. The size less one drops
  // only the literal's closing zero and keeps the one inside.
  static constexpr char kAlphabet[] = "0123456789abcdefABCDEFxG \0-";
  for (int n = 0; n < 5000; ++n) {
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    try {
      // Whatever bytes the decryption gives, the display has 16 characters. Any exception other
      // than EConvertError escapes and fails the test.
      EXPECT_EQ(FormatCardNumber(text).size(), 16u) << text;
    } catch (const EConvertError&) {
    }
  }
}

}  // namespace
}  // namespace kuv
