/*
 * Checks the pack writer and reader separately against bytes laid out by hand, so that a mistake
 * shared by both cannot cancel itself out. The writer's output is inflated and compared with Le32
 * and Entry strings. For the reader, Extract deflates such a string into root/kuv/modules/x.minst,
 * unpacks it below root and returns the destinations reported. Refusals are judged by the
 * exception and by what is left on disk afterwards.
 */
#include "server/system/module_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/system/module_pack_for_tests.h"

namespace kuv {
namespace {

using test::Deflate;
using test::Entry;
using test::Inflate;
using test::Le32;

class ModulePackTest : public ::testing::Test {
 protected:
  void Put(const std::string& path, const std::string& bytes) {
    // An output stream does not create folders, so the parents have to exist first.
    std::filesystem::create_directories(std::filesystem::path(folder_ / path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a caller opens it.
    std::ofstream(folder_ / path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(folder_ / path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Extract(const std::string& content) {
    // The pack lies inside the tree it is extracted into, which is why FilesBelowKuv leaves out
    // ".minst".
    Put("root/kuv/modules/x.minst", Deflate(content));
    std::vector<std::string> written;
    ExtractModulePack(folder_ / "root/kuv/modules/x.minst", folder_ / "root", "kuv",
                      [&](const std::string& path) { written.push_back(path); });
    return written;
  }
  // Every file below root/kuv but the pack.
  int FilesBelowKuv() {
    int count = 0;
    // The walk starts at root, so a file written beside the kuv folder, such as other/x, counts
    // too.
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "root"))
      if (entry.is_regular_file() && entry.path().extension() != ".minst") ++count;
    return count;
  }

  ScratchFolder folder_;
};

TEST_F(ModulePackTest, WritesTheEntriesInOrderAsOneZlibStream) {
  Put("src/lib!mod.kuv", "interfaces");
  Put("src/empty.ini", "");
  std::vector<std::string> progress;
  // One source is listed under two targets: the pack stores its bytes twice and progress hears of
  // it twice, hence three calls for two files.
  WriteModulePack(folder_ / "x.minst",
                  {{"kuv\\files\\apps\\lib!mod.kuv", folder_ / "src/lib!mod.kuv"},
                   {"kuv\\lib!mod.kuv", folder_ / "src/lib!mod.kuv"},
                   {"kuv\\empty.ini", folder_ / "src/empty.ini"}},
                  [&](const std::string& source) { progress.push_back(source); });
  const std::string packed = Read("x.minst");
  // ASSERT ends the test here if the pack is too short for the two index reads below.
  ASSERT_GE(packed.size(), 2u);
  // Without the cast, a signed char holding 0xDA would compare as a negative number and never
  // match.
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0xDA);  // zlib header of the best level
  // The empty file still takes a full entry: 4 + 13 + 4 + 0 + 1 = 22 bytes, with Size 0.
  EXPECT_EQ(Inflate(packed), Le32(3) + Entry("kuv\\files\\apps\\lib!mod.kuv", "interfaces") +
                                 Entry("kuv\\lib!mod.kuv", "interfaces") + Entry("kuv\\empty.ini", ""));
  EXPECT_EQ(progress.size(), 3u);
  EXPECT_THROW(WriteModulePack(folder_ / "y.minst", {{"kuv\\a", folder_ / "src/absent"}}, {}), Exception);
}

TEST_F(ModulePackTest, ExtractsAHandWrittenPackUnderTheRoot) {
  // "KUV" differs from the folder's name only in case, and the destination must still be the
  // existing root/kuv.
  auto written = Extract(Le32(2) + Entry("kuv\\files\\apps\\a.dll", "AAA") + Entry("KUV\\dbdic\\lib!mod.dbd", ""));
  EXPECT_EQ(written, (std::vector<std::string>{folder_ / "root/kuv/files/apps/a.dll", folder_ / "root/kuv/dbdic/lib!mod.dbd"}));
  EXPECT_EQ(Read("root/kuv/files/apps/a.dll"), "AAA");
  // Read also gives "" for a file that is missing, so existence is tested separately.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "root/kuv/dbdic/lib!mod.dbd"));
  EXPECT_EQ(Read("root/kuv/dbdic/lib!mod.dbd"), "");
}

TEST_F(ModulePackTest, HostileOrDamagedPacksAreRefusedWithNothingWritten) {
  // Put before the bad entry in the path cases: an extraction that wrote as it went would leave
  // good.txt behind.
  const std::string good = Entry("kuv\\good.txt", "ok");
  struct TCase {
    const char* Name;
    std::string Content;
    std::string Message;
  };
  const std::string corrupt(std::string_view("Pacote de instalação corrompido"_w));
  const std::string invalid(std::string_view("Caminho inválido no pacote: "_w));
  // Path errors quote the path as stored. "truncated" keeps 12 bytes of its second entry: 4 for
  // PathLength, 5 for the path and 3 of the 4 Size bytes, so the stream ends inside an integer.
  // "huge count" promises 2147483647 entries and holds one.
  const TCase cases[] = {
      {"parent", Le32(2) + good + Entry("..\\..\\x", "x"), invalid + "..\\..\\x"},
      {"inner parent", Le32(2) + good + Entry("kuv\\..\\..\\x", "x"), invalid + "kuv\\..\\..\\x"},
      {"absolute", Le32(2) + good + Entry("/etc/x", "x"), invalid + "/etc/x"},
      {"drive", Le32(2) + good + Entry("C:\\x", "x"), invalid + "C:\\x"},
      {"leading backslash", Le32(2) + good + Entry("\\kuv\\x", "x"), invalid + "\\kuv\\x"},
      {"outside kuv", Le32(2) + good + Entry("other\\x", "x"), invalid + "other\\x"},
      {"truncated", Le32(2) + good + Entry("kuv\\b", "bytes").substr(0, 12), corrupt},
      {"huge count", Le32(0x7FFFFFFF) + good, corrupt},
      {"negative count", Le32(-1), corrupt},
      {"huge path length", Le32(1) + Le32(0x7FFFFFF0) + "kuv", corrupt},
      {"size past the stream", Le32(1) + Le32(5) + "kuv\\a" + Le32(1 << 30) + "abc", corrupt},
      {"end byte not zero", Le32(1) + Entry("kuv\\a", "a", 7), corrupt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      Extract(c.Content);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
    // The cases share one scratch folder, so this count is taken after each of them.
    EXPECT_EQ(FilesBelowKuv(), 0);
  }
}

// A link in the server folder does not take an entry out of it.
TEST_F(ModulePackTest, EntriesDoNotFollowLinksOutOfTheFolder) {
  std::filesystem::create_directories(folder_ / "fora");
  std::filesystem::create_directories(folder_ / "root/kuv");
  std::filesystem::create_directory_symlink(folder_ / "fora", folder_ / "root/kuv/appmap");
  // fora/alvo.txt does not exist, so this link dangles; writing through it would create the file
  // in fora.
  std::filesystem::create_symlink(folder_ / "fora/alvo.txt", folder_ / "root/kuv/alvo.txt");
  for (const char* name : {"kuv\\appmap\\a.lin", "kuv\\alvo.txt"}) {
    SCOPED_TRACE(name);
    // The harmless entry comes first, so its absence afterwards shows that the link was noticed
    // before writing began.
    EXPECT_THROW(Extract(Le32(2) + Entry("kuv\\bom.txt", "ok") + Entry(name, "x")), Exception);
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "fora"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "root/kuv/bom.txt"));  // nothing written
  }
}

}  // namespace
}  // namespace kuv
