/*
 * Exercises the shared key store end to end: bytes on disk, value placement, locking, compaction,
 * damaged files and processes killed in mid-write. The tests check results through a store object,
 * through the raw files, or both. A store reads its header when an operation takes the outermost
 * lock, so files put in place beforehand take effect at the first read or write. Where several
 * processes take part, each forked child opens its own store, and the parent judges what they left
 * through a fresh one.
 */
#include "server/common/security/kuv_registry.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

// Spaces and bars may stand only between digit pairs, since two characters are taken at a time. A
// lone last digit is dropped, and a pair that does not start with a hex digit makes std::stoi
// throw.
std::string Hex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ' || hex[i] == '|') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return bytes;
}

const char* const kExampleIndex =
    "4b5556524700000000000001 00000000 03000000 00 000000 01000000 | "
    "00 1c000000 00000000 03000000 03000000 0100 0000000010f9e540 61";

class RegistryTest : public ::testing::Test {
 protected:
  // The mutex name uses only the base name, so every store opened here contends for
  // "KUV_REG_MUTEX_store", whatever its folder.
  std::string Data() const { return folder_ / "store.dat"; }
  std::string Index() const { return folder_ / "store.rgx"; }
  // Reads the index file, not a store's memory: counters changed under a lock that is still held
  // do not show until the outermost Unlock writes them. The file must hold a whole header, as only
  // a bare pointer is passed on.
  TkuvRegHeader Header() const { return ReadRegHeader(ReadFileBytes(Index()).data()); }
  TkuvRegEntry Entry(TkuvRegistry& store, const std::string& key) {
    TkuvRegEntry entry;
    // A missing key marks the test failed but does not stop it; the caller then gets a default
    // entry.
    EXPECT_TRUE(store.GetEntryInfo(key, entry)) << key;
    return entry;
  }
  std::string Read(TkuvRegistry& store, const std::string& key) {
    std::string value;
    EXPECT_TRUE(store.ReadValue(key, value)) << key;
    return value;
  }
  ScratchFolder folder_;
};

TEST_F(RegistryTest, NewStoreWritesTheIndexAndDataOfTheLayout) {
  TkuvRegistry store(Data());
  // The time is given because 0 would store the current time and the bytes would differ at each
  // run. Three bytes reserve 3 * 1.3 = 3.9, cut to 3, so the data ends right after the value.
  store.WriteValue("a", "xyz", 45000.5);
  EXPECT_EQ(ReadFileBytes(Index()), Hex(kExampleIndex));
  EXPECT_EQ(ReadFileBytes(Data()), "xyz");
}

// The fresh store's last counter is -1, so the first read sees a change and loads the entries.
// Each entry must carry its own offset in the index, the deleted one too, although that one never
// enters the key map.
TEST_F(RegistryTest, ReadsStoreWrittenByHand) {
  // Two entries: "a" = "xyz" and "Bb" = "" (reserving nothing), time 45000.5.
  std::string index = Hex(
      "4b5556524700000000000001 00000000 05000000 00 000000 07000000 | "
      "00 1c000000 00000000 03000000 03000000 0100 0000000010f9e540 61 | "
      "00 38000000 03000000 00000000 00000000 0200 0000000010f9e540 4262 | "
      "01 55000000 00000000 03000000 03000000 0100 0000000010f9e540 63");
  WriteFileAtomic(Index(), index);
  WriteFileAtomic(Data(), "xyz");
  TkuvRegistry store(Data());
  EXPECT_EQ(Read(store, "A"), "xyz");
  EXPECT_EQ(Read(store, "bB"), "");
  std::string value;
  EXPECT_FALSE(store.ReadValue("c", value));  // deleted entry
  TkuvRegEntry entry = Entry(store, "a");
  EXPECT_EQ(entry.Time, 45000.5);
  EXPECT_EQ(entry.Reserved, 3u);
  EXPECT_EQ(entry.KeyLength, 1u);
}

TEST_F(RegistryTest, ValuesGrowInTheirReservationAndMoveBeyondIt) {
  TkuvRegistry store(Data());
  store.WriteValue("k", std::string(10, 'a'));
  TkuvRegEntry first = Entry(store, "k");
  EXPECT_EQ(first.DataOffset, 0u);
  EXPECT_EQ(first.Reserved, 13u);
  // 13 bytes just fill the 10 * 1.3 = 13 reserved, so the value stays in place and keeps its
  // reservation.
  store.WriteValue("k", std::string(13, 'b'));
  EXPECT_EQ(Entry(store, "k").DataOffset, 0u);
  EXPECT_EQ(Entry(store, "k").Reserved, 13u);
  // One byte more moves the value to the data end at 13 with 14 * 1.3 = 18.2, cut to 18, reserved.
  // The 13 bytes left behind become waste, and the data end becomes 13 + 18 = 31.
  store.WriteValue("k", std::string(14, 'c'));
  TkuvRegEntry moved = Entry(store, "k");
  EXPECT_EQ(moved.DataOffset, 13u);
  EXPECT_EQ(moved.Reserved, 18u);
  EXPECT_EQ(moved.Length, 14u);
  EXPECT_EQ(Header().Waste, 13);
  EXPECT_EQ(Header().DataEnd, 31u);
  EXPECT_EQ(Read(store, "k"), std::string(14, 'c'));

  store.WriteValue("empty", "");
  EXPECT_EQ(Entry(store, "empty").Reserved, 0u);
  EXPECT_EQ(Read(store, "empty"), "");
}

TEST_F(RegistryTest, KeysIgnoreCaseAndMissingKeysFailOnlyWhenTheyMustExist) {
  TkuvRegistry store(Data());
  store.WriteValue("Chave", "1");
  // Both spellings map to one upper-case key, so this rewrites the first entry instead of adding
  // another.
  store.WriteValue("CHAVE", "2");
  EXPECT_EQ(Read(store, "chave"), "2");
  // A miss must leave the caller's string as it was.
  std::string value = "kept";
  EXPECT_FALSE(store.ReadValue("other", value));
  EXPECT_EQ(value, "kept");
  try {
    store.ReadValue("other", value, true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Key other not found in registry " + Data());
  }
}

TEST_F(RegistryTest, LocksNestAndAnUnchangedHeaderIsNotRewritten) {
  TkuvRegistry store(Data());
  store.Lock();
  store.WriteValue("a", "1");
  store.WriteValue("b", "2");
  store.Unlock();
  // Each write adds one to the counter in memory; the nested unlocks write no header, so both
  // changes reach the disk with the outer Unlock.
  EXPECT_EQ(Header().ChangeCounter, 2);
  EXPECT_EQ(Header().LockFlag, 0);
  int64_t modified = GetFileInfo(Index())->ModifiedNs;
  // Lets enough time pass for a header write by the read below to show as a different modification
  // time.
  usleep(20000);
  Read(store, "a");
  EXPECT_EQ(GetFileInfo(Index())->ModifiedNs, modified);
}

TEST_F(RegistryTest, SmallStoresAreNeverCompacted) {
  TkuvRegistry store(Data());
  // Lengths run from 10 to 205 and the value moves whenever it outgrows its space. The data ends
  // at 856 with 622 bytes wasted, well over a fifth, so only the minimum size holds compaction
  // back.
  for (int i = 0; i < 40; ++i) store.WriteValue("k", std::string(10 + 5 * i, 'x'));
  EXPECT_LE(Header().DataEnd, 10240u);
  EXPECT_GT(Header().Waste, static_cast<int32_t>(Header().DataEnd * 0.2));
}

TEST_F(RegistryTest, CompactionMovesEveryValueAndOtherOpenersFollow) {
  TkuvRegistry store(Data());
  TkuvRegistry other(Data());  // opened before the compaction
  for (int i = 0; i < 100; ++i) store.WriteValue("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  // Makes the second store load its entries now, so that it holds old offsets and open files when
  // the compaction replaces them.
  EXPECT_EQ(Read(other, "key5"), std::string(100, 'f'));
  std::map<std::string, uint32_t> offsets;
  for (int i = 0; i < 100; ++i) offsets["key" + std::to_string(i)] = Entry(store, "key" + std::to_string(i)).DataOffset;
  int32_t counter = Header().ChangeCounter;
  // Growing every value wastes all the space: the store compacts.
  int i = 0;
  // Waste is also 0 before the first write, hence the test of i. The data starts at 100 * 130 =
  // 13000 bytes, and each grown value adds 260 and wastes 130. At the 34th write waste is 4420
  // against a fifth of 21840, which is 4368, so the store compacts and the loop ends with i = 34.
  for (; i < 100 && (Header().Waste != 0 || i == 0); ++i)
    store.WriteValue("key" + std::to_string(i), std::string(200, 'A' + i % 26));
  ASSERT_LT(i, 100);
  EXPECT_EQ(Header().Waste, 0);
  // The writes alone add i, so the compaction has to raise the counter as well.
  EXPECT_GT(Header().ChangeCounter, counter + i);
  for (int k = i; k < 100; ++k)
    EXPECT_NE(Entry(store, "key" + std::to_string(k)).DataOffset, offsets["key" + std::to_string(k)]);
  // The second store still has the replaced index open; the lock flag left set there sends it into
  // Repair, which reopens both files and reloads the entries.
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(Read(other, "key" + std::to_string(k)), std::string(k < i ? 200 : 100, (k < i ? 'A' : 'a') + k % 26));
  other.WriteValue("new", "from the other");
  EXPECT_EQ(Read(store, "new"), "from the other");
  EXPECT_FALSE(FileExists(Data() + ".cmp") || FileExists(Index() + ".cmp") || FileExists(Index() + ".new"));
}

TEST_F(RegistryTest, DamagedFilesRaiseCorruptedRegistry) {
  std::string header = Hex("4b5556524700000000000001 00000000 0a000000 00 000000 01000000");
  std::string entryA = Hex("00 1c000000 00000000 0a000000 0a000000 0100 0000000010f9e540 61");
  struct Case {
    const char* name;
    std::string index;
    std::string data;
    bool corrupted;
  } cases[] = {
      {"partial entry ends the index", header + entryA + entryA.substr(0, 20), std::string(10, 'v'), false},
      {"value beyond the data file", header + entryA, std::string(4, 'v'), true},
      {"entry at the wrong offset", header + Hex("00 1d000000") + entryA.substr(5), std::string(10, 'v'), true},
      {"reservation beyond the data end", header + entryA.substr(0, 9) + Hex("ffffff00") + entryA.substr(13),
       std::string(10, 'v'), true},
      {"short header", header.substr(0, 20), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(Index(), c.index);
    WriteFileAtomic(Data(), c.data);
    // Stays outside the try block because the constructor only opens the files; even a short
    // header is noticed first by the read.
    TkuvRegistry store(Data());
    std::string value;
    if (!c.corrupted) {
      EXPECT_TRUE(store.ReadValue("a", value));
      continue;
    }
    try {
      store.ReadValue("a", value);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Corrupted registry " + Data());
    }
  }
}

TEST_F(RegistryTest, DamagedIndexesRaiseCleanErrors) {
  std::string index, data;
  {
    TkuvRegistry store(Data());
    for (int i = 0; i < 20; ++i) store.WriteValue("key" + std::to_string(i), std::string(i * 3, 'v'));
    index = ReadFileBytes(Index());
    data = ReadFileBytes(Data());
  }
  std::mt19937 random(20);
  // The data is damaged in every third round only, so most rounds test a bad index against good
  // values. Results are not compared, since a changed byte may go unnoticed; what counts is that
  // nothing but Exception escapes.
  for (int n = 0; n < 300; ++n) {
    WriteFileAtomic(Index(), test::MutateBytes(index, random));
    WriteFileAtomic(Data(), n % 3 ? data : test::MutateBytes(data, random));
    try {
      TkuvRegistry store(Data());
      std::string value;
      for (int i = 0; i < 20; ++i) store.ReadValue("key" + std::to_string(i), value);
      store.WriteValue("key3", std::string(50, 'w'));
      store.WriteValue("added", "x");
    } catch (const Exception&) {
    }
  }
}

// Two processes write their own keys and shared ones, growing values so
// that the store compacts many times.
TEST_F(RegistryTest, TwoProcessesWriteAtOnce) {
  constexpr int kKeys = 10000;
  auto writer = [&](char who) {
    return ForkChild([&, who] {
      TkuvRegistry store(Data());
      for (int i = 0; i < kKeys; ++i) {
        std::string suffix = std::to_string(i);
        store.WriteValue(std::string(1, who) + suffix, std::string(1 + i % 37, who) + suffix);
        // Both processes write these 100 keys with equal lengths for the same i, so whichever
        // comes last must leave one whole value and never a mixture.
        if (i % 100 == 0) store.WriteValue("shared" + std::to_string(i / 100), std::string(1 + i % 300, who));
      }
      return 0;
    });
  };
  pid_t a = writer('a');
  pid_t b = writer('b');
  EXPECT_EQ(WaitChild(a), 0);
  EXPECT_EQ(WaitChild(b), 0);
  TkuvRegistry store(Data());
  for (char who : {'a', 'b'})
    for (int i = 0; i < kKeys; ++i)
      ASSERT_EQ(Read(store, std::string(1, who) + std::to_string(i)), std::string(1 + i % 37, who) + std::to_string(i));
  for (int s = 0; s < 100; ++s) {
    std::string value = Read(store, "shared" + std::to_string(s));
    int i = s * 100;
    EXPECT_TRUE(value == std::string(1 + i % 300, 'a') || value == std::string(1 + i % 300, 'b')) << s;
  }
  // Each key once in the index.
  std::string index = ReadFileBytes(Index());
  // Steps from entry to entry by the fixed size plus the key length. A process that missed the
  // other's append would add a shared key twice and push the count over 20100.
  size_t entries = 0;
  for (size_t at = kRegHeaderSize; at + kRegEntrySize <= index.size(); ++entries)
    at += kRegEntrySize + ReadRegEntry(index.data() + at).KeyLength;
  EXPECT_EQ(entries, 2u * kKeys + 100);
}

int killStep = 0;
void KillAtStep(int step) {
  // SIGKILL cannot be caught, so no destructor or Unlock runs and the files stay exactly as they
  // were at that step.
  if (step == killStep) raise(SIGKILL);
}

TEST_F(RegistryTest, KillAtEachCompactionStepLeavesAReadableStore) {
  for (killStep = 1; killStep <= 4; ++killStep) {
    SCOPED_TRACE(killStep);
    DeleteFile(Data());
    DeleteFile(Index());
    {
      TkuvRegistry store(Data());
      for (int i = 0; i < 200; ++i) store.WriteValue("k" + std::to_string(i), std::string(60, 'a'));
    }
    KilledChild([&] {
      // Set in the child only, so the parent's stores run without the hook.
      TkuvRegistry::CompactionStepHook = KillAtStep;
      TkuvRegistry store(Data());
      // The first values take 200 * 78 = 15600 bytes. Each one grown to 100 adds 130 and wastes
      // 78, so the 61st write passes the limit, 4758 against 4706, and the child dies in that
      // compaction.
      for (int i = 0; i < 200; ++i) store.WriteValue("k" + std::to_string(i), std::string(100, 'b'));
    });
    // Opening settles the compaction: without "<index>.new" the copies are deleted, with it the
    // remaining renames are completed. Either way each key must have its old or its new value.
    TkuvRegistry store(Data());
    std::string value;
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(store.ReadValue("k" + std::to_string(i), value)) << i;
      EXPECT_TRUE(value == std::string(60, 'a') || value == std::string(100, 'b'));
    }
    EXPECT_FALSE(FileExists(Data() + ".cmp") || FileExists(Index() + ".cmp") || FileExists(Index() + ".new"));
    store.WriteValue("after", "ok");
    EXPECT_EQ(Read(store, "after"), "ok");
  }
}

TEST_F(RegistryTest, KillDuringHeavyWritesLeavesEveryKeyReadable) {
  std::mt19937 random(7);
  // The files are kept between rounds, so each child continues on what the last kill and repair
  // left.
  for (int round = 0; round < 5; ++round) {
    TestPipe started;
    pid_t child = ForkChild([&] {
      TkuvRegistry store(Data());
      started.Send('s');
      // 3000 is a multiple of 150, so a key gets the same length on every lap: the first lap
      // appends entries and later ones rewrite in place, and the kill may strike either.
      for (int i = 0;; ++i)
        store.WriteValue("k" + std::to_string(i % 3000), std::string(i % 150, 'a' + round));
      return 0;
    });
    started.Receive();
    usleep(std::uniform_int_distribution<int>(1000, 60000)(random));
    kill(child, SIGKILL);
    WaitChild(child);
    TkuvRegistry store(Data());
    std::string value;
    // The answer is ignored because the child may not have reached every key; a damaged entry
    // would raise and fail the test.
    for (int i = 0; i < 3000; ++i) store.ReadValue("k" + std::to_string(i), value);
    EXPECT_FALSE(FileExists(Data() + ".cmp") || FileExists(Index() + ".cmp") || FileExists(Index() + ".new"));
    store.WriteValue("k0", "after");
    EXPECT_EQ(Read(store, "k0"), "after");
  }
}

}  // namespace
}  // namespace kuv
