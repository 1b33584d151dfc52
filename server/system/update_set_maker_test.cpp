/*
 * Exercises the update-set maker end to end on files in a scratch folder, and its command-line
 * parser on its own. A test writes the input files, runs a maker whose paths come from a subclass,
 * then reads back the descriptors, deltas and folder contents left on disk. One-folder runs go
 * over a folder named "set"; the two-folder run moves "new" into "published". Except where its
 * absence is the point, a non-empty set is given sysmodules.txt first, since a run lacking it
 * fails and writes no descriptors.
 */
#include "server/system/update_set_maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/file_listing.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/loader/delta_file.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/stream_diff.h"
#include "server/system/image_for_tests.h"

namespace kuv {
namespace {

// The maker over folders of the test's own: one-folder runs take the
// program's folder, two-folder runs the two arguments.
class TTestMaker : public TMKUPD {
 public:
  TTestMaker(std::string program, std::string source = {}, std::string target = {})
      : program_(std::move(program)), source_(std::move(source)), target_(std::move(target)) {}

 protected:
  void GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg) override {
    programPath = program_;
    sourceArg = source_;
    targetArg = target_;
  }
  void Log(const std::string&) override {}
  void LogText(const std::string&) override {}

 private:
  std::string program_, source_, target_;
};

class UpdateSetMakerTest : public ::testing::Test {
 protected:
  void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder_ / path).parent_path());
    std::ofstream(folder_ / path, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& path) {
    TMemIniFile ini(folder_ / path);
    return ini.GetText();
  }
  std::string Value(const std::string& path, const char* section, const char* key) {
    TMemIniFile ini(folder_ / path);
    return ini.ReadString(section, key, "<none>");
  }
  // A linear congruential generator makes the same bytes for the same seed on every run. The top
  // byte of the state is taken because the low bits of such a generator repeat after short
  // periods, which would give a delta easy matches.
  static std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (char& c : bytes) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 24);
    }
    return bytes;
  }
  bool RunOneFolder(const std::string& sub) { return TTestMaker(folder_ / (sub + "/kuvupd")).Run(); }
  // The descriptor's hard dependencies are exactly set/a.dll and set/b.dll,
  // each with its checksum.
  void ExpectDependsOnAAndB(const std::string& upd) {
    SCOPED_TRACE(upd);
    TMemIniFile ini(folder_ / upd);
    EXPECT_EQ(ini.ReadSection("hard_dependencies"), (std::vector<std::string>{"a.dll", "b.dll"}));
    for (const char* dep : {"a.dll", "b.dll"})
      EXPECT_EQ(ini.ReadString("hard_dependencies", dep, ""),
                std::to_string(static_cast<int32_t>(FileChecksum(folder_ / ("set/" + std::string(dep))))));
  }

  ScratchFolder folder_;
};

TEST_F(UpdateSetMakerTest, EmptyFolderGetsOnlyTheVersionFile) {
  std::filesystem::create_directories(folder_ / "set");
  RunOneFolder("set");
  EXPECT_EQ(ListFiles(folder_ / "set", "*"), std::vector<std::string>{"_version.ini"});
  EXPECT_EQ(Value("set/_version.ini", "Attributes", "GlobalVersion"), std::to_string(UpdateSetVersion()));
  EXPECT_GE(UpdateSetVersion(), 0);
}

TEST_F(UpdateSetMakerTest, MetadataPassWritesChecksumAgeVersionAndPackFlag) {
  Put("set/sysmodules.txt", "libc.so\r\nKERNEL32.DLL\r\n");
  Put("set/a.kuvpack", "zip");
  Put("set/sub/B.KUVPACK", "zip too");
  Put("set/plain.dll", "123456789");
  Put("set/_private/skip.dll", "x");
  // An unchanged file keeps its recorded checksum.
  Put("set/kept.txt", "kept");
  const int64_t keptAge = FileDosDateTime(folder_ / "set/kept.txt");
  // 123 is not computed from the contents, so finding it after the run shows that a matching Age
  // kept the file from being checksummed again; GlobalVersion is still renewed.
  Put("set/kept.txt.upd", "[Attributes]\r\nCheckSum=123\r\nAge=" + std::to_string(keptAge) + "\r\n");
  EXPECT_TRUE(RunOneFolder("set"));

  // CRC-32 register of "123456789" without the final complement: ~0xCBF43926.
  EXPECT_EQ(Value("set/plain.dll.upd", "Attributes", "CheckSum"), std::to_string(static_cast<int32_t>(~0xCBF43926u)));
  EXPECT_EQ(Value("set/plain.dll.upd", "Attributes", "Age"),
            std::to_string(FileDosDateTime(folder_ / "set/plain.dll")));
  EXPECT_EQ(Value("set/plain.dll.upd", "Attributes", "GlobalVersion"), std::to_string(UpdateSetVersion()));
  // A file that is not a pack has no IsPack key at all, rather than a 0.
  EXPECT_EQ(Value("set/plain.dll.upd", "Attributes", "IsPack"), "<none>");
  EXPECT_EQ(Value("set/a.kuvpack.upd", "Attributes", "IsPack"), "1");
  EXPECT_EQ(Value("set/sub/B.KUVPACK.upd", "Attributes", "IsPack"), "1");
  EXPECT_EQ(Value("set/kept.txt.upd", "Attributes", "CheckSum"), "123");
  EXPECT_EQ(Value("set/kept.txt.upd", "Attributes", "GlobalVersion"), std::to_string(UpdateSetVersion()));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "set/_private/skip.dll.upd"));
}

TEST_F(UpdateSetMakerTest, WithoutSystemModulesNoDescriptorIsTouched) {
  Put("set/plain.dll", "x");
  Put("set/old.dll", "y");
  Put("set/old.dll.upd", "[Attributes]\r\nCheckSum=5\r\n");
  EXPECT_FALSE(RunOneFolder("set"));  // the run fails, so that whoever runs it sees it
  EXPECT_FALSE(std::filesystem::exists(folder_ / "set/plain.dll.upd"));
  EXPECT_EQ(Get("set/old.dll.upd"), "[Attributes]\r\nCheckSum=5\r\n");
}

TEST_F(UpdateSetMakerTest, SoftDependenciesAreRecordedOnceWithTheirChecksums) {
  Put("set/sysmodules.txt", "system.dll\n");
  Put("set/a.dll", "a");
  Put("set/b.dll", "b");
  Put("set/system.dll", "s");
  // The two files name each other, so following the links must end on a cycle: a.dll leads to
  // b.dll and back, and thus appears in its own list. The leading backslash is dropped from the
  // recorded name, and system.dll is left out, though it lies in the folder, because
  // sysmodules.txt names it.
  Put("set/a.dll.upd", "[soft_dependencies]\r\n1=\\b.dll\r\n2=system.dll\r\n");
  Put("set/b.dll.upd", "[soft_dependencies]\r\n1=a.dll\r\n");
  RunOneFolder("set");
  ExpectDependsOnAAndB("set/a.dll.upd");
  ExpectDependsOnAAndB("set/b.dll.upd");
}

TEST_F(UpdateSetMakerTest, ImportedLibrariesOfTheModulesFolderAreRecordedOnce) {
  Put("set/sysmodules.txt", "kernel32.dll\n");
  // Mutual imports, a system library beside them, one in another folder, one absent.
  Put("set/a.dll", test::ImageImporting({"KERNEL32.DLL", "B.DLL", "far.dll", "absent.dll"}));
  // Closes the cycle with a.dll, which imports this file as B.DLL; the descriptor is expected to
  // hold the lower-case name.
  Put("set/b.dll", test::ImageImporting({"a.dll"}));
  Put("set/kernel32.dll", "system");
  Put("set/other/far.dll", "elsewhere");
  // x.mfe imports b.dll alone, yet must also list a.dll, which it reaches through b.dll.
  Put("set/x.mfe", test::ImageImporting({"b.dll"}));
  Put("set/notes.txt", test::ImageImporting({"b.dll"}));  // not an image by its name
  RunOneFolder("set");
  ExpectDependsOnAAndB("set/a.dll.upd");
  ExpectDependsOnAAndB("set/x.mfe.upd");
  TMemIniFile notes(folder_ / "set/notes.txt.upd");
  EXPECT_TRUE(notes.ReadSection("hard_dependencies").empty());
}

TEST(UpdateSetMakerArguments, WorkerCountIsTakenOutOfThePaths) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Source, Target;
    unsigned Workers;
  };
  // The option may stand before, between or after the paths, and what remains is assigned in
  // order: "a -worker 2" gives source a and no target.
  const TCase cases[] = {{{}, "", "", 0},
                         {{"a", "b"}, "a", "b", 0},
                         {{"-worker", "3", "a", "b"}, "a", "b", 3},
                         {{"a", "-WORKER", "1", "b"}, "a", "b", 1},
                         {{"a", "-worker", "2"}, "a", "", 2}};
  for (const TCase& c : cases) {
    TMakerArguments parsed = ParseMakerArguments(c.Args);
    EXPECT_EQ(parsed.Source, c.Source);
    EXPECT_EQ(parsed.Target, c.Target);
    EXPECT_EQ(parsed.Workers, c.Workers);
  }
  for (std::vector<std::string> bad : {std::vector<std::string>{"-worker"}, {"-worker", "0"}, {"-worker", "x"},
                                       {"-worker", "2x"}, {"-worker", "5000"}})
    EXPECT_THROW(ParseMakerArguments(bad), Exception) << bad.back();
}

TEST_F(UpdateSetMakerTest, TwoFolderRunMakesDeltasForLargeChangedFilesAndMovesEverything) {
  const std::string oldBig = Pattern(600000, 1);
  std::string newBig = oldBig;
  // Overwrites 50 of 600000 bytes in place, so the length stays the same and the files can differ
  // only from offset 1000 to 1049.
  newBig.replace(1000, 50, Pattern(50, 2));
  // An empty list is enough; the file only has to exist for descriptors to be written.
  Put("published/sysmodules.txt", "");
  Put("published/big.bin", oldBig);
  // small.bin changes too, but its 100000 bytes are too few for a delta.
  Put("published/small.bin", Pattern(100000, 3));
  Put("new/big.bin", newBig);
  // An entry of an earlier delta of the same name no longer fits it.
  Put("new/big.bin.upd", "[Diff_Files]\r\n777=big.bin.diff\r\n");
  std::string newSmall = Pattern(100000, 4);
  Put("new/small.bin", newSmall);
  Put("new/extra/added.txt", "added");
  // Taken before the run, because the run replaces this file and the old checksum is the key under
  // which the delta is recorded.
  const uint32_t oldChecksum = FileChecksum(folder_ / "published/big.bin");
  TTestMaker(folder_ / "kuvupd", folder_ / "new", folder_ / "published").Run();

  EXPECT_FALSE(std::filesystem::exists(folder_ / "new/big.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new/big.bin.diff"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "published/extra/added.txt.upd"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "published/small.bin.diff"));
  EXPECT_EQ(Value("published/big.bin.upd", "Diff_Files", std::to_string(static_cast<int32_t>(oldChecksum)).c_str()),
            "big.bin.diff");
  EXPECT_EQ(Value("published/big.bin.upd", "Diff_Files", "777"), "<none>");

  TFileStream delta(folder_ / "published/big.bin.diff", FileMode::OpenRead);
  // ASSERT ends the test here on a bad header, since the patch data after it could not be applied.
  // The header is checked against the new file's checksum, not the base's.
  ASSERT_TRUE(ReadDeltaFileHeader(delta, FileChecksum(folder_ / "published/big.bin")));
  TMemoryStream old(oldBig), rebuilt;
  ApplyStreamDiff(delta, old, rebuilt, {});
  // Compared inside EXPECT_TRUE so that a mismatch does not print two 600000-byte strings.
  EXPECT_TRUE(rebuilt.ToString() == newBig);
}

}  // namespace
}  // namespace kuv
