#include <gtest/gtest.h>

#include <random>

#include "plugins/stdplugin/key_cache_file.h"

namespace kuv {
namespace {

// Little-endian pieces of a hand-written file.
std::string I32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Str(const std::string& s) { return std::string{static_cast<char>(s.size()), 0} + s; }

// File version 1, stamp 0x01020304, two lists: "cad.cli" in list version 1
// (no grant word, no action) and "cad.ped" in list version 5 whose item
// says "grant".
std::string HandWrittenFile() {
  return std::string("\x01", 1) + I32(0x01020304) + I32(2) +
         // list 1, version 1
         "\x01" + Str("cad.cli") + Str("Cliente") + I32(1) +
         Str("Inclui") + Str("-12") + Str("Cliente") + "\x03" +
         // list 2, version 5
         "\x05" + Str("cad.ped") + Str("") + I32(1) +
         Str("Altera") + Str("77") + Str("Pedido") + "\x04" + Str("grant") + Str("#dataform&Method=\"x\"");
}

TEST(KeyCacheFile, ReadsAHandWrittenFileOfVersionsOneAndFive) {
  TKeyCache cache = ReadKeyCache(HandWrittenFile());
  EXPECT_EQ(cache.Stamp, 0x01020304);
  ASSERT_EQ(cache.Lists.size(), 2u);
  const TKeyList& v1 = cache.Lists[0];
  EXPECT_EQ(v1.Name, "cad.cli");
  EXPECT_EQ(v1.ObjectCaption, "Cliente");
  EXPECT_FALSE(v1.Fresh);
  ASSERT_EQ(v1.Keys.size(), 1u);
  EXPECT_EQ(v1.Keys[0], (TKeyInfo{"Inclui", "-12", "Cliente", "", "deny", 3}));
  const TKeyList& v5 = cache.Lists[1];
  ASSERT_EQ(v5.Keys.size(), 1u);
  // The file said "grant": the provider never writes that, so it reads as "deny".
  EXPECT_EQ(v5.Keys[0], (TKeyInfo{"Altera", "77", "Pedido", "#dataform&Method=\"x\"", "deny", 4}));
}

TEST(KeyCacheFile, ReadsEveryListVersionByItsFields) {
  // One key per version: caption, key number, [object caption], kind, [grant], [action].
  struct {
    uint8_t version;
    std::string key;
    TKeyInfo expected;
  } cases[] = {
      {0, Str("c") + Str("1") + "\x06", {"c", "1", "", "", "deny", 6}},
      {1, Str("c") + Str("1") + Str("o") + "\x06", {"c", "1", "o", "", "deny", 6}},
      {2, Str("c") + Str("1") + Str("o") + "\x06" + Str("a"), {"c", "1", "o", "a", "deny", 6}},
      {3, Str("c") + Str("1") + Str("o") + "\x06" + Str("deny") + Str("a"), {"c", "1", "o", "a", "deny", 6}},
      {4, Str("c") + Str("1") + Str("o") + "\x06" + Str("x") + Str("a"), {"c", "1", "o", "a", "deny", 6}},
  };
  for (const auto& c : cases) {
    const std::string file = std::string("\x01", 1) + I32(9) + I32(1) + static_cast<char>(c.version) + Str("n") +
                             Str("") + I32(1) + c.key;
    TKeyCache cache = ReadKeyCache(file);
    ASSERT_EQ(cache.Lists.size(), 1u);
    ASSERT_EQ(cache.Lists[0].Keys.size(), 1u);
    EXPECT_EQ(cache.Lists[0].Keys[0], c.expected) << int(c.version);
  }
}

TEST(KeyCacheFile, WritesVersionFiveThatReadsBack) {
  TKeyCache cache;
  cache.Stamp = -5;
  cache.Lists.push_back({"cad.cli", false, "Cliente", {{"Inclui", "-12", "Cliente", "x&y", "deny", 3}}});
  const std::string bytes = WriteKeyCache(cache);
  EXPECT_EQ(bytes, std::string("\x01", 1) + I32(0xFFFFFFFB) + I32(1) + "\x05" + Str("cad.cli") + Str("Cliente") +
                       I32(1) + Str("Inclui") + Str("-12") + Str("Cliente") + "\x03" + Str("deny") + Str("x&y"));
  TKeyCache back = ReadKeyCache(bytes);
  EXPECT_EQ(back.Stamp, -5);
  EXPECT_EQ(back.Lists[0].Keys, cache.Lists[0].Keys);
}

TEST(KeyCacheFile, DamagedFilesRaise) {
  const std::string good = HandWrittenFile();
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),
      good + "x",                                                          // bytes after the last list
      std::string("\x01", 1) + I32(0) + I32(0xFFFFFFFF),                   // a negative count
      std::string("\x01", 1) + I32(0) + I32(100000000) + std::string(20, 0),  // more lists than bytes
      std::string("\x01", 1) + I32(0) + I32(1) + "\x06" + Str("n") + Str("") + I32(0),  // unknown list version
      std::string("\x01", 1) + I32(0) + I32(1) + "\x05" + std::string("\xFF\xFF", 2),  // a text past the end
  };
  for (const std::string& bytes : cases) EXPECT_THROW(ReadKeyCache(bytes), EKeyCacheDamaged) << bytes.size();
}

// Every cut and random byte changes of a good file either read or raise the
// damage error; nothing else escapes and nothing is read out of bounds.
TEST(KeyCacheFile, FuzzedFilesReadOrRaise) {
  const std::string good = HandWrittenFile();
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW(ReadKeyCache(good.substr(0, n)), EKeyCacheDamaged);
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    for (int i = 0; i < 3; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    try {
      ReadKeyCache(bytes);
    } catch (const EKeyCacheDamaged&) {
    }
  }
}

}  // namespace
}  // namespace kuv
