// Signatures over the toy key of the examples and over generated keys; the
// ISAAC reference block; key texts and key files.
#include "server/common/security/elgamal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cryptopp/nbtheory.h>

#include <filesystem>
#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/security/default_data_form.h"
#include "server/common/security/key_file.h"
#include "server/common/security/random_isaac.h"

namespace kuv {
namespace {

using CryptoPP::Integer;

// p 23, g 5, y 8, x 6.
constexpr const char* kToyKey = "10111;101;1000;110;";

TPublicKey ToyKey() {
  TPublicKey key;
  StrToPublicKey(kToyKey, key);
  return key;
}

// Built on first use and shared by the tests in a process, because finding a 1024-bit safe prime
// is slow; a test that alters it takes a copy first.
const TPublicKey& Key1024() {
  static const TPublicKey key = GenerateElGamalKey(1024);
  return key;
}

TEST(ElGamal, ToyKeyWithNonceThreeSignsAAsTenAndNine) {
  TSignature sig;
  ASSERT_TRUE(ElGamalSignWithNonce(ToyKey(), Integer(3), "A", sig));
  EXPECT_EQ(sig.A, std::string("\x0a", 1));
  EXPECT_EQ(sig.B, std::string("\x09", 1));
  EXPECT_TRUE(ElGamalVerify(ToyKey(), "A", sig));
  // For "A" (65) both sides of the equation are 14. For "B" (66) g^m becomes 1, because 66 is a
  // multiple of 22, while the right side stays 14.
  EXPECT_FALSE(ElGamalVerify(ToyKey(), "B", sig));
}

TEST(ElGamal, AnAOutsideTheModulusIsRefusedThoughTheEquationHolds) {
  const TPublicKey key = ToyKey();
  const Integer a(56), b(13), m('C');
  // g^m is 5^67 = 5 mod 23. On the other side 8^56 is 8 and 56^13 is 15, and 8 * 15 = 120 is 5
  // again, so only the range check on a can refuse this signature.
  ASSERT_EQ(a_exp_b_mod_c(5, m, 23), a_times_b_mod_c(a_exp_b_mod_c(8, a, 23), a_exp_b_mod_c(a, b, 23), 23));
  EXPECT_FALSE(ElGamalVerify(key, "C", TSignature{"\x38", "\x0d"}));
}

// Every signature over a small odd and a small even modulus (a key read from
// a damaged store may hold one) is accepted exactly when g^m = y^a * a^b.
TEST(ElGamal, VerificationAcceptsExactlyTheSignaturesThatSolveTheEquation) {
  // The second text is p 10, g 3, y 7 without x, which verification does not need.
  for (const char* keyText : {kToyKey, "1010;11;111;"}) {
    TPublicKey key;
    StrToPublicKey(keyText, key);
    const Integer& p = *key.P;
    const Integer m('A');
    int accepted = 0;
    // a stays inside (0, p), where the equation alone decides; b runs up to 2p-1, so exponents
    // beyond the modulus are covered too.
    for (int a = 1; a < p.ConvertToLong(); ++a)
      for (int b = 0; b < 2 * p.ConvertToLong(); ++b) {
        const bool solves = a_exp_b_mod_c(*key.G, m, p) ==
                            a_times_b_mod_c(a_exp_b_mod_c(*key.Y, a, p), a_exp_b_mod_c(a, b, p), p);
        const TSignature sig{NumberToBase256(a), b == 0 ? std::string(1, '\0') : NumberToBase256(b)};
        EXPECT_EQ(ElGamalVerify(key, "A", sig), solves) << keyText << " a=" << a << " b=" << b;
        accepted += solves;
      }
    // At least one pair has to solve the equation; otherwise a verifier that refuses everything
    // would pass the loop.
    EXPECT_GT(accepted, 0) << keyText;
  }
}

// Missing numbers and empty texts give false here, not the exception that signing raises for an
// incomplete key. The last case gives a as one zero byte, which is a number and not an empty text,
// so it falls to the range check.
TEST(ElGamal, VerificationWithSomethingMissingIsFalse) {
  TSignature good;
  ASSERT_TRUE(ElGamalSignWithNonce(ToyKey(), Integer(3), "A", good));
  TPublicKey noY = ToyKey();
  noY.Y.reset();
  EXPECT_FALSE(ElGamalVerify(noY, "A", good));
  EXPECT_FALSE(ElGamalVerify(ToyKey(), "", good));
  EXPECT_FALSE(ElGamalVerify(ToyKey(), "A", TSignature{"", good.B}));
  EXPECT_FALSE(ElGamalVerify(ToyKey(), "A", TSignature{good.A, ""}));
  EXPECT_FALSE(ElGamalVerify(ToyKey(), "A", TSignature{std::string(1, '\0'), good.B}));
}

TEST(ElGamal, SigningWithoutTheExponentIsAnAssertionFailure) {
  TPublicKey key;
  // Three closed numbers leave X empty, so the key check throws before a nonce is drawn.
  StrToPublicKey("10111;101;1000;", key);
  TSignature sig;
  TPrivateKey none;
  try {
    ElGamalSign(key, none, "A", sig);
    FAIL() << "signed without x";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Assertion failure");
  }
}

TEST(ElGamal, KeyTexts) {
  // A nullptr stands for a number that is missing, which is not the same as "0". In "1x111;1a1;"
  // the letters count as 0 bits, giving 10111 (23) and 101 (5).
  struct {
    const char* text;
    const char* p;
    const char* g;
    const char* y;
    const char* x;
  } cases[] = {
      {"10111;101;1000;110;", "23", "5", "8", "6"},
      {"10111;101;1000;", "23", "5", "8", nullptr},      // three numbers: x empty
      {"10111;101;1000;110", "23", "5", "8", nullptr},   // a fourth without ";" is ignored
      {"10111;101;1000;110;1;", "23", "5", "8", "6"},    // a fifth is ignored
      {"1x111;1a1;1000;0;", "23", "5", "8", "0"},        // other characters are 0 bits
      {"", nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TPublicKey key;
    StrToPublicKey(c.text, key);
    const TBigNumber* numbers[] = {&key.P, &key.G, &key.Y, &key.X};
    const char* expected[] = {c.p, c.g, c.y, c.x};
    for (int i = 0; i < 4; ++i) {
      if (expected[i] == nullptr) {
        EXPECT_FALSE(*numbers[i]) << c.text << " number " << i;
      } else {
        ASSERT_TRUE(*numbers[i]) << c.text << " number " << i;
        EXPECT_EQ(NumberToDecimal(**numbers[i]), expected[i]) << c.text;
      }
    }
  }
  TPrivateKey priv;
  StrToPrivateKey("11", priv);
  EXPECT_EQ(*priv.K, Integer(3));
  EXPECT_EQ(PublicKeyToStr(ToyKey()), kToyKey);
}

TEST(ElGamal, NumberTexts) {
  EXPECT_EQ(NumberToBase2(Integer::Zero()), "0");
  EXPECT_EQ(NumberToBase256(Integer::Zero()), std::string(1, '\0'));
  EXPECT_EQ(NumberToBase256(Integer(0x1234)), "\x12\x34");
  EXPECT_EQ(Base256ToNumber(std::string("\x01\x00", 2)), Integer(256));
  EXPECT_EQ(NumberToDecimal(Integer(-12)), "-12");
}

TEST(ElGamal, GeneratedKeysSignWithAFreshNonceEveryTime) {
  const TPublicKey& key = Key1024();
  EXPECT_GE(key.P->BitCount(), 1023u);
  const std::string text = "0123456789ABCDEF0123456789ABCDEF01234567";
  TSignature first, second;
  ASSERT_TRUE(ElGamalSign(key, TPrivateKey{}, text, first));
  ASSERT_TRUE(ElGamalSign(key, TPrivateKey{Integer(3)}, text, second)) << "the kept nonce is never used";
  // a is g^k mod p and does not depend on the text, so different halves mean different nonces.
  EXPECT_NE(first.A, second.A);
  EXPECT_TRUE(ElGamalVerify(key, text, first));
  EXPECT_TRUE(ElGamalVerify(key, text, second));
  TSignature flipped = first;
  // Flipping the lowest bit moves b by one, which multiplies the right side by a or its inverse;
  // as a is not 1, the equation breaks.
  flipped.B.back() = static_cast<char>(flipped.B.back() ^ 1);
  EXPECT_FALSE(ElGamalVerify(key, text, flipped));
}

TEST(ElGamal, AKeyThatCannotSignGivesFalse) {
  // y is not g^x: with the fixed nonce 3 the toy signature fails to verify.
  // Through the random nonce the toy group is too small (a wrong signature
  // verifies about once in 22 draws), so that path takes a 1024-bit key.
  TPublicKey key = ToyKey();
  key.Y = Integer(9);
  TSignature sig;
  // With y 9 the right side is 15 while g^m is 14.
  EXPECT_FALSE(ElGamalSignWithNonce(key, Integer(3), "A", sig));
  TPublicKey large = Key1024();
  large.Y = *large.Y + Integer::One();
  EXPECT_FALSE(ElGamalSign(large, TPrivateKey{}, "A", sig));
  // 2 divides p-1 = 22, so it has no inverse there and is refused before any signing.
  EXPECT_FALSE(ElGamalSignWithNonce(ToyKey(), Integer(2), "A", sig)) << "a nonce sharing a factor with p-1";
}

TEST(Isaac, ZeroSeedGivesTheReferenceBlock) {
  const TIsaacBlock block = IsaacSeed(TIsaacBlock{});
  EXPECT_EQ(block[0], 0xF650E4C8u);
  EXPECT_EQ(block[1], 0xE448E96Du);
  EXPECT_EQ(block[2], 0x98DB2FB4u);
  EXPECT_EQ(block[3], 0xF5FAD54Fu);
  EXPECT_EQ(block[255], IsaacSeed(TIsaacBlock{})[255]) << "seeding resets the state";
}

TEST(Isaac, RandomNumbersAreTheFirstWordsOfTheBlockHighFirst) {
  // A fixed all-zero seed makes the draw repeatable: 64 bits are the first two words, 8 bits the
  // top byte of the first.
  auto zeros = [] { return TIsaacBlock{}; };
  EXPECT_EQ(RandomNumberFrom(64, zeros), Integer("0xF650E4C8E448E96D"));
  EXPECT_EQ(RandomNumberFrom(8, zeros), Integer(0xF6)) << "the first bits of the base-2 text";
}

TEST(Isaac, RandomNumbersKeepToTheirBits) {
  // One block is 256 words of 32 bits, 8192 bits in all, so 9000 bits need more than one block.
  // Leading zero bits may make a number shorter, hence an upper limit only.
  for (int bits : {1, 7, 64, 100, 9000}) {
    const Integer n = RandomNumber(bits);
    EXPECT_LE(n.BitCount(), static_cast<unsigned>(bits)) << bits;
  }
  EXPECT_NE(RandomNumber(64), RandomNumber(64));
}

TEST(KeyFile, IsWrittenPrivateAndRefusedWhenOthersMayReadIt) {
  ScratchFolder folder;
  const std::string path = folder / "root.key";
  WriteKeyFile(path, ToyKey());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadKeyFile(path), kToyKey);
  // Mode 0644 lets group and others read the file, and that alone makes the reading fail, since
  // the contents are unchanged.
  chmod(path.c_str(), 0644);
  EXPECT_THROW(ReadKeyFile(path), Exception);
}

// A damaged key file opens to a key or an error, never to a crash; a key
// whose public numbers changed verifies no signature of the true one.
TEST(KeyFile, DamagedFilesOpenCleanly) {
  ScratchFolder folder;
  const std::string path = folder / "root.key";
  const TPublicKey& key = Key1024();
  WriteKeyFile(path, key);
  const std::string valid = ReadFileBytes(path);
  TSignature signature;
  ASSERT_TRUE(ElGamalSign(key, {}, "assinado", signature));
  std::mt19937 random(20261215);
  int opened = 0;
  for (int i = 0; i < 150; ++i) {
    // Mode 0600 keeps the permission check out of the way, so a refusal comes from the damaged
    // contents.
    WriteFileAtomic(path, test::MutateBytes(valid, random), 0600);
    try {
      TPublicKey damaged;
      StrToPublicKey(ReadKeyFile(path), damaged);
      ++opened;
      // Presence is tested before each comparison, since a damaged text may lack numbers. Damage
      // to x alone leaves the public numbers equal, and then the signature may still verify, so
      // nothing is expected of it.
      const bool same = damaged.P && damaged.G && damaged.Y && *damaged.P == *key.P && *damaged.G == *key.G &&
                        *damaged.Y == *key.Y;
      if (!same) {
        EXPECT_FALSE(ElGamalVerify(damaged, "assinado", signature)) << i;
      }
    } catch (const Exception&) {
      // A refusal is a clean way out.
    }
  }
  // If no damaged file opened, the verification check in the loop would never have run.
  EXPECT_GT(opened, 0);
}

// The name is fixed on first use in a process: each case runs in a child.
TEST(DefaultDataForm, DependsOnTheMarkerFileBesideTheProgram) {
  for (bool marker : {false, true}) {
    ScratchFolder folder;
    if (marker) {
      std::filesystem::create_directories(folder / "appmap");
      WriteFileAtomic(folder / "appmap/STANDARD_WIN32", "");
    }
    const std::string expected = marker ? "standard.tdataedit" : "#dataform";
    const pid_t child = ForkChild([&] {
      // Set in the child only, so the parent and the next case keep their own environment.
      setenv("KUV_PROGRAM_PATH", (folder / "kuvhost").c_str(), 1);
      return std::string(DefaultDataFormName()) == expected ? 0 : 1;
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << expected;
  }
}

}  // namespace
}  // namespace kuv
