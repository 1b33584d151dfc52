// Zip packs: a good pack extracts; an unsafe entry anywhere refuses the
// whole pack before anything is written.
#include "server/common/loader/unzip_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/loader/zip_for_tests.h"

namespace kuv {
namespace {

TEST(ExtractPack, WritesFilesAndFoldersInsideTheFolder) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteZipForTests(dir / "p.zip", {{"a.txt", "alpha"}, {"sub/", ""}, {"sub\\deep/b.txt", "beta"}}));
  WriteFileAtomic(dir / "a.txt", "old");
  ExtractPack(dir / "p.zip", dir.Path() + "/");
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dir / "sub/deep/b.txt"), "beta");
}

TEST(ExtractPack, UnsafeEntriesRefuseThePackAndWriteNothing) {
  ScratchFolder outside;
  struct Case {
    TZipEntryForTests bad;
  };
  const Case cases[] = {{{"../x", "evil"}}, {{"/etc/x", "evil"}}, {{"sub/../../x", "evil"}},
                        {{"C:\\x", "evil"}},  {{"link", "/etc", true}}};
  for (const Case& c : cases) {
    ScratchFolder dir;
    std::string base = dir / "base";
    ASSERT_TRUE(ForceDirectories(base));
    // The good entry comes first: it must not be written either.
    ASSERT_TRUE(WriteZipForTests(dir / "p.zip", {{"good.txt", "fine"}, c.bad}));
    try {
      ExtractPack(dir / "p.zip", base + "/");
      ADD_FAILURE() << c.bad.Name << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Caminho inválido no pacote: "_w) + c.bad.Name);
    }
    EXPECT_TRUE(ListFiles(base, "*", ListKind::FilesAndDirectories).empty()) << c.bad.Name;
  }

  // A link already in the folder leads no entry out.
  ScratchFolder dir;
  ASSERT_EQ(symlink(outside.Path().c_str(), (dir / "out").c_str()), 0);
  ASSERT_TRUE(WriteZipForTests(dir / "p.zip", {{"out/x", "evil"}}));
  EXPECT_THROW(ExtractPack(dir / "p.zip", dir.Path() + "/"), Exception);
  EXPECT_FALSE(FileExists(outside / "x"));
}

}  // namespace
}  // namespace kuv
