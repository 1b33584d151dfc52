#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

TEST(FilesTest, FoldersAndFiles) {
  ScratchFolder dir;
  std::string deep = dir / "a/b/c";
  EXPECT_TRUE(ForceDirectories(deep + "/"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_FALSE(FileExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));  // already there

  WriteFileAtomic(deep + "/f.txt", "12345");
  EXPECT_TRUE(FileExists(deep + "/f.txt"));
  EXPECT_FALSE(DirectoryExists(deep + "/f.txt"));
  EXPECT_FALSE(ForceDirectories(deep + "/f.txt/x"));  // a file stands in the way
  EXPECT_EQ(FileSize(deep + "/f.txt"), 5);
  EXPECT_EQ(FileSize(deep + "/none"), -1);
  auto info = GetFileInfo(deep + "/f.txt");
  ASSERT_TRUE(info);
  EXPECT_GT(info->ModifiedNs, 0);
  EXPECT_FALSE(info->IsDirectory);

  EXPECT_TRUE(RenameFile(deep + "/f.txt", dir / "g.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "g.txt"), "12345");
  EXPECT_TRUE(DeleteFile(dir / "g.txt"));
  EXPECT_FALSE(DeleteFile(dir / "g.txt"));
  EXPECT_THROW(ReadFileBytes(dir / "g.txt"), Exception);
}

TEST(FilesTest, WriteFileAtomicReplacesWholeFileAndLeavesNoTemporary) {
  ScratchFolder dir;
  std::string file = dir / "settings.ini";
  WriteFileAtomic(file, std::string(100000, 'x'));
  WriteFileAtomic(file, std::string("a\0b", 3), 0600);
  EXPECT_EQ(ReadFileBytes(file), std::string("a\0b", 3));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  WriteFileAtomic(file, "c");  // a private file stays private
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(ListFiles(dir.Path(), ".*"), std::vector<std::string>{});

  EXPECT_THROW(WriteFileAtomic(dir / "missing/x.ini", "x"), Exception);
}

TEST(FilesTest, NewFoldersAreClosedToOtherUsersWhateverTheUmask) {
  ScratchFolder dir;
  mode_t old = umask(0);
  bool made = ForceDirectories(dir / "trace/sub");
  umask(old);
  ASSERT_TRUE(made);
  for (const char* folder : {"trace", "trace/sub"}) {
    struct stat st;
    ASSERT_EQ(stat((dir / folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u) << folder;
  }
}

TEST(FilesTest, TemporariesLeftByDeadWritersAreRemoved) {
  ScratchFolder dir;
  std::string file = dir / "vendas.kuv";
  WriteFileAtomic(file, "biblioteca");
  pid_t dead = KilledChild([&] {  // a writer killed in the middle of its write
    std::string name;
    CreateAtomicTempFile(file, 0644, name);
  });
  std::vector<std::string> left = ListFiles(dir.Path(), ".vendas.kuv.*.tmp");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".vendas.kuv." + std::to_string(dead) + ".", 0), 0u) << left[0];

  std::string working;  // a writer of this process at work
  int workingFd = CreateAtomicTempFile(file, 0644, working);
  // Named after a pid that is gone here but held by a live process (one in another pid namespace, say).
  std::string pid = std::to_string(dead);
  std::string held = ".vendas.kuv." + pid + ".00000000000000aa.tmp";
  WriteFileAtomic(dir / held, "");
  int heldFd = open((dir / held).c_str(), O_RDONLY);
  ASSERT_EQ(flock(heldFd, LOCK_EX), 0);
  // Names of other files, or not of the writer's pattern.
  std::set<std::string> foreign = {".outra.kuv." + pid + ".0123456789abcdef.tmp",
                                   ".vendas.kuv." + pid + ".xyz.tmp", "vendas.kuv." + pid + ".0123456789abcdef.tmp",
                                   ".vendas.kuv.x" + pid + ".0123456789abcdef.tmp"};
  for (const std::string& name : foreign) WriteFileAtomic(dir / name, "");

  RemoveAbandonedTempFiles(file);
  std::set<std::string> expected = foreign;
  expected.insert({"vendas.kuv", ExtractFileName(working), held});
  std::vector<std::string> all = ListFiles(dir.Path(), "*");
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), expected);
  close(workingFd);
  close(heldFd);
}

TEST(FilesTest, MatchesMaskLikeTheFileSearch) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"name_1.txt", "name_*.txt", true}, {"NAME_12.TXT", "name_*.txt", true},
      {"name_.txt", "name_*.txt", true},  {"name_1.txt.bak", "name_*.txt", false},
      {"other.txt", "name_*.txt", false}, {"a.b", "?.?", true},
      {"ab.b", "?.?", false},             {"anything", "*", true},
      {"", "*", true},                    {"x", "", false},
      {"aaa.txt", "*a*a*.txt", true},     {"a.txt", "*a*a*.txt", false},
      {"README", "*.*", true},            {"name", "name.*", true},
      {"name.d", "name.*", true},         {"named", "name.*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(FilesTest, ListFilesSkipsFoldersUnlessAsked) {
  ScratchFolder dir;
  for (const char* name : {"name_2.txt", "NAME_1.TXT", "name_x.log", "other.txt"}) WriteFileAtomic(dir / name, "");
  ForceDirectories(dir / "name_dir.txt");
  EXPECT_EQ(ListFiles(dir.Path(), "name_*.txt"), (std::vector<std::string>{"NAME_1.TXT", "name_2.txt"}));
  EXPECT_EQ(ListFiles(dir.Path(), "name_*.txt", ListKind::FilesAndDirectories),
            (std::vector<std::string>{"NAME_1.TXT", "name_2.txt", "name_dir.txt"}));
  EXPECT_TRUE(ListFiles(dir / "absent", "*").empty());
}

}  // namespace
}  // namespace kuv
