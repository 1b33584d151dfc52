/*
 * Checks the delta maker and applier against deltas assembled by hand and against each other.
 * DeltaBlock builds a mode 1 block from literals and copies, good or bad, with the CRCs of the
 * blocks it is given; Make and Apply run the two calls over memory streams, and ApplyError turns a
 * failure into its message. Generated inputs come from fixed seeds, so a failure repeats in the
 * same build. The damage cases mostly alter, re-record or cut one small good delta.
 */
#include "server/common/loader/stream_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/hash/crc32.h"
#include "server/common/loader/block_diff.h"
#include "server/common/loader/le32_for_tests.h"

namespace kuv {
namespace {

// One copy record. Positions are 1-based and the 16-bit length caps a copy at 65535 bytes; the
// closing record has length and source 0 and a target one past the new block.
struct TCopy {
  uint16_t length;
  int32_t source, target;
};

// A delta block written field by field from the format's table.
std::string DeltaBlock(const std::string& oldBlock, const std::string& newBlock, const std::string& literals,
                       const std::vector<TCopy>& copies) {
  // Offsets the tests below rely on: old length at 0, mode at 4, new CRC at 5, old CRC at 9,
  // literal count at 13, record bytes at 17, literals from 21.
  std::string out = Le32(static_cast<uint32_t>(oldBlock.size())) + '\x01' +
                    Le32(StreamCRC32(newBlock.data(), newBlock.size())) +
                    Le32(StreamCRC32(oldBlock.data(), oldBlock.size())) + Le32(static_cast<uint32_t>(literals.size())) +
                    Le32(static_cast<uint32_t>(copies.size() * 10)) + literals;
  for (const TCopy& c : copies) {
    out += std::string{static_cast<char>(c.length), static_cast<char>(c.length >> 8)};
    out += Le32(static_cast<uint32_t>(c.source)) + Le32(static_cast<uint32_t>(c.target));
  }
  return out;
}

// The end record when the old stream is used up as well: old length 0, mode 0, new length 0, which
// is 4 + 1 + 4 bytes. The explicit length is needed because the literal is all zeros.
const std::string kEnd("\0\0\0\0\0\0\0\0\0", 9);

std::string Make(const std::string& newBytes, const std::string& oldBytes, int32_t depth = 10,
                 const TDiffProgress& progress = nullptr) {
  TMemoryStream newStream(newBytes), oldStream(oldBytes), delta;
  MakeStreamDiff(newStream, oldStream, delta, progress, depth);
  return delta.ToString();
}

std::string Apply(const std::string& delta, const std::string& oldBytes, const TDiffProgress& progress = nullptr) {
  TMemoryStream deltaStream(delta), oldStream(oldBytes), out;
  ApplyStreamDiff(deltaStream, oldStream, out, progress);
  return out.ToString();
}

std::string ApplyError(const std::string& delta, const std::string& oldBytes) {
  try {
    Apply(delta, oldBytes);
  } catch (const Exception& e) {
    return e.Message();
  }
  // No error message reads like this, so a damaged delta that applies after all fails the caller's
  // comparison.
  return "(applied)";
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Bytes0To99(bool changeByte50) {
  std::string s(100, '\0');
  for (int i = 0; i < 100; ++i) s[i] = static_cast<char>(i);
  if (changeByte50) s[50] = '\xff';
  return s;
}

std::string ZerosThenXyz() {
  std::string s(70000, '\0');
  for (int i = 0; i < 10; ++i) s += "xyz";
  return s;
}

// Round-trip cases leave delta empty because it is made on the spot; damage cases leave newBytes
// empty because no output is expected.
struct TFixture {
  const char* name;
  std::string oldBytes, newBytes, delta;
};

TEST(StreamDiff, WritesTheDocumentedBytes) {
  const std::string zx = ZerosThenXyz(), old100 = Bytes0To99(false), new100 = Bytes0To99(true);
  // In "one changed byte" positions 1 to 50 are copied, the literal ff fills 51, the second copy
  // covers 52 to 98, and 62 63 fill 99 and 100, so the final target is 101. In the raw fixture the
  // literal is split before "abc" because a, b and c would otherwise continue the hex escape.
  const TFixture fixtures[] = {
      {"two empty streams", "", "", kEnd},
      {"abc against nothing", "", "abc",
       std::string("\0\0\0\0\0\x03\0\0\0\xc2\x41\x24\x35" "abc", 16) + kEnd},
      // The second copy is 47, not 49: the comparison stops one byte short of the end.
      {"one changed byte", old100, new100,
       DeltaBlock(old100, new100, "\xff\x62\x63", {{50, 1, 1}, {47, 52, 52}, {0, 0, 101}}) + kEnd},
      // 70028 equal bytes make a copy of 70028 mod 65536; the rest is matched again.
      {"long run", zx, zx,
       DeltaBlock(zx, zx, "yz", {{4492, 1, 1}, {65508, 1, 4493}, {28, 70001, 70001}, {0, 0, 70031}}) + kEnd},
  };
  for (const TFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Make(f.newBytes, f.oldBytes), f.delta);
    EXPECT_EQ(Apply(f.delta, f.oldBytes), f.newBytes);
  }
  // 21 bytes up to the literals, 3 literals, 3 records of 10 bytes and the 9-byte end record make
  // 63.
  EXPECT_EQ(fixtures[2].delta.size(), 63u);
}

TEST(StreamDiff, ShortBlocksAndMuchShorterOldBlocksGoRaw) {
  struct {
    size_t oldSize, newSize;
    char mode;
  } cases[] = {{100, 3, 0}, {3, 100, 0}, {24, 100, 0}, {25, 100, 1}, {4, 4, 1}, {0, 10, 0}, {10, 0, 0}};
  // The quarter rule for 100 new bytes has its limit at 100 / 4 = 25: 24 old bytes go raw, 25 make
  // a delta. Four bytes on each side is the smallest pair that is encoded.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldSize) + " " + std::to_string(c.newSize));
    std::string oldBytes = RandomBytes(c.oldSize, 1), newBytes = RandomBytes(c.newSize, 2);
    std::string delta = Make(newBytes, oldBytes);
    EXPECT_EQ(delta.substr(0, 4), Le32(static_cast<uint32_t>(c.oldSize)));
    EXPECT_EQ(delta[4], c.mode);
    EXPECT_EQ(Apply(delta, oldBytes), newBytes);
  }
}

TEST(StreamDiff, BlockOneByteLongerThanTwoMegabytesMakesTwoBlocks) {
  const std::string bytes = RandomBytes(2097153, 3);
  const std::string delta = Make(bytes, bytes);
  // First block: a delta block of 2097152 bytes; its counts tell where the second starts.
  EXPECT_EQ(delta.substr(0, 5), Le32(2097152) + '\x01');
  auto int32At = [&](size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t matters: where char is signed, a byte of 0x80 or more would be
    // sign-extended and overwrite the bits already gathered.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(delta[at + i]);
    return v;
  };
  // The first block's size isn't fixed, so the second is found by skipping the 21 bytes before the
  // literals, then the literals and the records as counted at offsets 13 and 17.
  const size_t second = 21 + int32At(13) + int32At(17);
  // Second block: one byte, raw, then the end.
  std::string raw = Le32(1) + '\0' + Le32(1) + Le32(StreamCRC32(&bytes.back(), 1)) + bytes.back();
  EXPECT_EQ(delta.substr(second), raw + kEnd);
  EXPECT_EQ(Apply(delta, bytes), bytes);
}

TEST(StreamDiff, ADeltaWithOnlyTheFinalRecordCarriesLiterals) {
  const std::string oldBytes = "some old block", newBytes = "hello, world";
  // With no copy, the gap before the final target 13 is the whole new block, so all 12 bytes come
  // from the literals; the old block still has to match its CRC.
  EXPECT_EQ(Apply(DeltaBlock(oldBytes, newBytes, newBytes, {{0, 0, 13}}) + kEnd, oldBytes), newBytes);
  // A depth of 0 tries no candidate, so the maker writes the same.
  const std::string longer = RandomBytes(1000, 4);
  EXPECT_EQ(Make(longer, longer, 0), DeltaBlock(longer, longer, longer, {{0, 0, 1001}}) + kEnd);
}

// Applies random insertions, deletions and overwrites. The input must not be empty, since its size
// is the divisor that picks the place, and it must be long enough that deletions can't use it up
// along the way.
std::string Edited(std::string bytes, uint32_t seed, int edits) {
  std::mt19937 random(seed);
  for (int i = 0; i < edits; ++i) {
    size_t at = random() % bytes.size();
    switch (random() % 3) {
      case 0:
        bytes.insert(at, RandomBytes(random() % 300, random()));
        break;
      case 1:
        // erase stops at the end of the string, so a count running past it is harmless.
        bytes.erase(at, random() % 300);
        break;
      default:
        // Near the end fewer than 20 bytes are replaced but 20 are still put in, so the string
        // grows a little.
        bytes.replace(at, std::min<size_t>(20, bytes.size() - at), RandomBytes(20, random()));
    }
  }
  return bytes;
}

// Text from seven words repeats constantly, giving the maker many candidate matches for each
// position. The result may pass n by part of the last word.
std::string Words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"venda ", "cliente ", "produto ", "nota ", "fiscal ", "valor ", "total "};
  std::mt19937 random(seed);
  std::string s;
  while (s.size() < n) s += kWords[random() % 7];
  return s;
}

TEST(StreamDiff, RoundTripsAndReportsProgress) {
  // Both sizes exceed 2097152, so these pairs run over several blocks. In the shifted pair the
  // second new block opens with 8 bytes that lie in the first old block and so can't be copied
  // from its own partner.
  const std::string big = RandomBytes(5000000, 5), text = Words(3000000, 6);
  const TFixture pairs[] = {
      {"random, edited", big, Edited(big, 7, 500), ""},
      {"random, unrelated", RandomBytes(300000, 8), RandomBytes(400000, 9), ""},
      {"text, edited", text, Edited(text, 10, 200), ""},
      {"insertion at the start shifts blocks", big.substr(0, 2500000), "inserted" + big.substr(0, 2500000), ""},
      {"deletion", big.substr(0, 3000000), big.substr(0, 1000) + big.substr(200000, 2800000), ""},
      {"empty old", "", big.substr(0, 100000), ""},
      {"empty new", big.substr(0, 100000), "", ""},
      {"run of equal bytes", std::string(3000000, 'a'), std::string(2500000, 'a') + "b" + std::string(4000, 'a'), ""},
  };
  for (const TFixture& p : pairs) {
    for (int32_t depth : {1, 10}) {
      SCOPED_TRACE(std::string(p.name) + ", depth " + std::to_string(depth));
      int64_t made = 0, applied = 0;
      std::string delta = Make(p.newBytes, p.oldBytes, depth, [&](int64_t n) { made += n; });
      EXPECT_EQ(Apply(delta, p.oldBytes, [&](int64_t n) { applied += n; }), p.newBytes);
      // Each progress call reports only what is new since the last one, so the sums must come to
      // exactly the new stream when making and the whole delta, end record included, when
      // applying.
      EXPECT_EQ(made, static_cast<int64_t>(p.newBytes.size()));
      EXPECT_EQ(applied, static_cast<int64_t>(delta.size()));
    }
  }
}

TEST(StreamDiff, AppliesFromTheStreamsPositionsAndReadsNoFurther) {
  const std::string oldBytes = RandomBytes(5000, 11), newBytes = Edited(oldBytes, 12, 5);
  const std::string delta = Make(newBytes, oldBytes);
  TMemoryStream deltaStream("head" + delta + "tail"), oldStream("xx" + oldBytes), out;
  deltaStream.SetPosition(4);
  oldStream.SetPosition(2);
  ApplyStreamDiff(deltaStream, oldStream, out, nullptr);
  EXPECT_EQ(out.ToString(), newBytes);
  // The position must stop right behind the end record, with "tail" unread, so that a delta can
  // sit inside a larger stream.
  EXPECT_EQ(deltaStream.Position(), static_cast<int64_t>(4 + delta.size()));
}

TEST(StreamDiff, AChangedOldFileFailsBeforeTheBlockIsRebuilt) {
  const std::string oldBytes = RandomBytes(2500000, 13), newBytes = Edited(oldBytes, 14, 20);
  const std::string delta = Make(newBytes, oldBytes);
  std::string changed = oldBytes;
  changed[2097152 + 100] ^= 1;  // in the second block
  TMemoryStream deltaStream(delta), oldStream(changed), out;
  bool progressInSecondBlock = false;
  std::string message;
  try {
    // Once out holds the first block, a progress call would mean that work on the second went on
    // before its old CRC was checked. This counts on the first block's reports coming before it is
    // written.
    ApplyStreamDiff(deltaStream, oldStream, out, [&](int64_t) { progressInSecondBlock |= out.GetSize() > 0; });
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "CRC Error");
  // The first block stays written; no record of the second was reached.
  EXPECT_EQ(out.ToString(), newBytes.substr(0, 2097152));
  EXPECT_FALSE(progressInSecondBlock);
}

// Each damage is one the applier must notice before it reads or writes
// outside a buffer.
TEST(StreamDiff, DamagedDeltasFailWithCRCError) {
  const std::string oldBytes = Bytes0To99(false), newBytes = Bytes0To99(true);
  auto block = [&](const std::string& literals, const std::vector<TCopy>& copies) {
    return DeltaBlock(oldBytes, newBytes, literals, copies) + kEnd;
  };
  const std::string good = block("\xff\x62\x63", {{50, 1, 1}, {47, 52, 52}, {0, 0, 101}});
  // Overwrites as many bytes as it is given, so the length of the delta and all later offsets stay
  // the same.
  auto patched = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  // Proves the starting delta good; otherwise the cases below could fail for a reason other than
  // their own damage.
  ASSERT_EQ(Apply(good, oldBytes), newBytes);
  // Some limits traced: a copy of 50 from source 60 would end at 109 of 100 old bytes; a final
  // target of 150 asks for 51 literals after position 98 when two are left; a cut at 40 leaves one
  // whole record and 6 bytes of the next.
  const TFixture cases[] = {
      {"mode 2", oldBytes, "", patched(4, "\x02")},
      {"old length past a block", oldBytes, "", patched(0, Le32(2097153))},
      {"negative old length", oldBytes, "", patched(0, Le32(0xFFFFFFFF))},
      {"old file shorter than its block", oldBytes.substr(0, 99), "", good},
      {"rebuilt block differs", oldBytes, "", patched(21, "\xfe")},
      {"literal count past a block", oldBytes, "", patched(13, Le32(2097153))},
      {"negative literal count", oldBytes, "", patched(13, Le32(0xFFFFFFF0))},
      {"record bytes not a multiple of 10", oldBytes, "", patched(17, Le32(29))},
      {"negative record bytes", oldBytes, "", patched(17, Le32(0xFFFFFFF6))},
      {"copy source before the block", oldBytes, "", block("\xff\x62\x63", {{50, 0, 1}, {0, 0, 101}})},
      {"copy past the old block", oldBytes, "", block("\xff\x62\x63", {{50, 60, 1}, {0, 0, 101}})},
      {"copy past the new block", oldBytes, "", block(std::string(2097150, 'x'), {{50, 1, 2097151}, {0, 0, 101}})},
      {"target going back", oldBytes, "", block("\xff\x62\x63", {{50, 1, 1}, {47, 52, 52}, {10, 1, 40}, {0, 0, 101}})},
      {"target before the block", oldBytes, "", block("\xff", {{50, 1, -5}, {0, 0, 101}})},
      {"literals overrun", oldBytes, "", block("\xff\x62\x63", {{50, 1, 1}, {47, 52, 52}, {0, 0, 150}})},
      {"raw block differs", "", "", std::string("\0\0\0\0\0\x03\0\0\0\xc2\x41\x24\x35" "abd", 16) + kEnd},
      {"raw length past a block", "", "", std::string("\0\0\0\0\0", 5) + Le32(2097153) + kEnd},
      {"ends inside the literals", oldBytes, "", good.substr(0, 22)},
      {"ends inside the records", oldBytes, "", good.substr(0, 40)},
      {"ends before the end record", oldBytes, "", good.substr(0, good.size() - 4)},
      {"empty", "", "", ""},
  };
  for (const TFixture& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplyError(c.delta, c.oldBytes), "CRC Error");
  }
}

TEST(StreamDiff, BlockDeltaRefusesBlocksShorterThanFourBytes) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  TBlockDiff diff;
  // MakeStreamDiff sends such short blocks raw, so this check is only reached by calling Make
  // directly; each side is tried alone at 3 bytes.
  for (auto [n, o] : {std::pair{3, 4}, std::pair{4, 3}}) {
    try {
      diff.Make({bytes, static_cast<size_t>(n)}, {bytes, static_cast<size_t>(o)}, 10, nullptr);
      ADD_FAILURE() << "accepted " << n << " " << o;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Buffer size should be at least 4 bytes");
    }
  }
  // Four bytes against four enter no old position: the final record alone.
  diff.Make({bytes, 4}, {bytes, 4}, 10, nullptr);
  // The same object has just thrown twice, so Make must also work after a refusal. All four bytes
  // become literals, and 10 bytes are one record.
  EXPECT_EQ(diff.Literals().size(), 4u);
  EXPECT_EQ(diff.Records().size(), 10u);
}

}  // namespace
}  // namespace kuv
