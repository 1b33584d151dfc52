// Damaged interface libraries uploaded and merged by an administrator: each
// merge succeeds or raises, never crashes, reads out of bounds or takes a
// large block of memory (the program is linked with the allocation ceiling
// of the fuzz loops). A failed merge leaves the server's library byte for
// byte as it was, the upload in place and no difference file.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/system/library_update.h"
#include "server/system/method_test_support.h"

namespace kuv {
namespace {

class LibraryUpdateFuzz : public InterfaceFolderTest {
 protected:
  std::string SavedSample(const std::string& path, int count) {
    TKUVInterfaceLib library;
    library.StartNewFile(path);
    FillSample(library, count);
    library.SaveToFile();
    return ReadFileBytes(path);
  }
};

TEST_F(LibraryUpdateFuzz, DamagedUploadsMergeOrLeaveTheServersLibraryAsItWas) {
  ForceDirectories(folder_ / "files/temp");
  const std::string server = folder_ / "servidor.kuv";
  const std::string upload = folder_ / "files/novo.kuv";
  const std::string serverBytes = SavedSample(server, 5);
  const std::string valid = SavedSample(upload, 14);
  std::mt19937 random(2026121508);
  for (int i = 0; i < 100; ++i) {
    WriteFileAtomic(server, serverBytes);
    const std::string damaged = test::MutateBytes(valid, random);
    WriteFileAtomic(upload, damaged);
    try {
      CallMethod(&FilesUpdateLIb, folder_.Path() + "/", {{"SOURCELIB", "novo.kuv"}, {"DESTLIB", "servidor"}},
                 [](TTestInput& in) { in.group_ = "ADMIN"; });
      TKUVInterfaceLib merged;
      merged.Open(server);
      merged.SetLoadScripts(true);
      EXPECT_GE(merged.InterfaceCount(), 5) << i;
      DescribeAll(merged);  // every record of the saved library reads back
    } catch (const Exception&) {
      EXPECT_EQ(ReadFileBytes(server), serverBytes) << i;
      EXPECT_EQ(ReadFileBytes(upload), damaged) << i;
      EXPECT_EQ(ListFiles(folder_ / "files/temp", "dif*"), std::vector<std::string>{}) << i;
    }
    for (const std::string& file : ListFiles(folder_ / "files/temp", "*")) DeleteFile(folder_ / ("files/temp/" + file));
  }
}

}  // namespace
}  // namespace kuv
