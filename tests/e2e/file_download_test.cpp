// The server file download end to end: TkuvFiles in this process against
// `kuvhost serve` with the system library over loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "client/ui/dm_image.h"
#include "client/ui/kuv_files.h"
#include "host/serve_process_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/temp_files.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/com_string.h"

using namespace kuv;

namespace {

// Counts the chunk requests of a download.
class TCountingFiles : public TkuvFiles {
 public:
  using TkuvFiles::TkuvFiles;
  // Requests made by this object, so each download under test needs a fresh one.
  int Reads = 0;

 protected:
  // Counts and then forwards, so the transfer still runs against the real server. Other methods
  // pass through uncounted.
  std::unique_ptr<TkuvRecordset> Call(const std::string& method, TkuvRecordset& params) override {
    if (method == "kuvsystem.files.readfile") ++Reads;
    return TkuvFiles::Call(method, params);
  }
};

std::string Bytes(size_t size) {
  // Seeded with the size, so equal sizes give equal contents and a test can rebuild the expected
  // bytes instead of keeping them.
  std::mt19937 random(static_cast<unsigned>(size));
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() % 7);  // compressible, as pictures' headers are not
  return s;
}

// One server process and its folder serve the whole suite, as starting them is costly; local_ is
// new for each test.
class FileDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ScratchFolder;
    ForceDirectories(*server_ / "files/fotos");
    // Port 0 lets the system choose a free port, so the real address must be asked from the
    // process once it runs.
    WriteFileAtomic(*server_ / "kuvserver.ini", "[SERVER]\r\nPORT=0\r\n");
    for (size_t size : {size_t{0}, size_t{128000}, size_t{300000}})
      WriteFileAtomic(*server_ / ("files/fotos/f" + std::to_string(size) + ".bin"), Bytes(size));
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH, server_->Path());
    address_ = serve_->Address();
  }
  static void TearDownTestSuite() {
    // The process is stopped before its folder is deleted beneath it.
    serve_->Stop();
    delete serve_;
    delete server_;
  }
  // Checked here so that a server that failed to start fails each test with its own error output.
  void SetUp() override { ASSERT_NE(address_, "") << ReadFileBytes(*server_ / "serve.err"); }
  // The server part of the method addresses: the host's address and a data source.
  static std::string Server() { return address_ + "@QUILLOMAR"; }

  static ScratchFolder* server_;
  static TServeProcess* serve_;
  static std::string address_;
  ScratchFolder local_;
};

ScratchFolder* FileDownload::server_ = nullptr;
TServeProcess* FileDownload::serve_ = nullptr;
std::string FileDownload::address_;

}  // namespace

TEST_F(FileDownload, ChunksArriveWithProgressAndEmptyFilesArriveEmpty) {
  struct Case {
    size_t Size;
    int Reads;
    // For the empty file -1 is the starting value of last, so it means that progress was never
    // reported.
    int32_t LastPercent;
  } cases[] = {{128000, 2, 100}, {300000, 3, 100}, {0, 1, -1}};
  // The request counts fit chunks of 128000 bytes: 300000 takes three, the last of 44000, while
  // 128000 takes a full one and a further request that finds the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    TCountingFiles files(Server());
    int32_t last = -1;
    files.OnProgress = [&](TkuvFiles&, const std::string& text, int32_t percent) {
      EXPECT_EQ(text, "Recebendo fotos\\f" + std::to_string(c.Size) + ".bin do servidor " + Server());
      last = percent;
    };
    const std::string target = local_ / ("f" + std::to_string(c.Size));
    files.Download("fotos\\f" + std::to_string(c.Size) + ".bin", target);
    EXPECT_EQ(files.Reads, c.Reads);
    EXPECT_EQ(last, c.LastPercent);
    EXPECT_EQ(ReadFileBytes(target), Bytes(c.Size));
  }
}

TEST_F(FileDownload, AMissingFileFailsAndACancelDeletesThePartialFile) {
  TCountingFiles missing(Server());
  try {
    missing.Download("fotos\\nada.png", local_ / "nada.png");
    // Reached only if the download did not throw.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Arquivo fotos\\nada.png não encontrado no servidor "_w) + Server());
  }
  EXPECT_FALSE(FileExists(local_ / "nada.png"));
  TCountingFiles cancelled(Server());
  int progress = 0;
  // Cancels at the first query. The whole file takes three requests, so one request and one
  // progress report show that the download stopped after the first chunk, and it returns without
  // an exception.
  cancelled.OnCancelQuery = [&](TkuvFiles&, bool& cancel) { cancel = true; };
  cancelled.OnProgress = [&](TkuvFiles&, const std::string&, int32_t) { ++progress; };
  cancelled.Download("fotos\\f300000.bin", local_ / "f");
  EXPECT_EQ(cancelled.Reads, 1);
  EXPECT_EQ(progress, 1);
  EXPECT_FALSE(FileExists(local_ / "f"));
}

TEST_F(FileDownload, TheImageControlsNotifierFetchesIntoAPrivateFileNamedAfterTheServerFile) {
  IntfPtr<TNotifier> notifier(new TNotifier(nullptr));
  IntfPtr<IString> path = StrToIString("");
  bool done = false;
  notifier->Fetch(Server().c_str(), "fotos\\f128000.bin", path.get(), done);
  ASSERT_TRUE(done);
  const std::string file = IStringToStr(path.get());
  // A search limited to position 0 tests that the path starts with the temporary folder.
  EXPECT_EQ(file.rfind(TempFolder(), 0), 0u);
  EXPECT_TRUE(file.ends_with("-f128000.bin")) << file;
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(file), Bytes(128000));
  // The file lies outside the scratch folders, so the test has to delete it.
  DeleteFile(file);
  // A file the server does not have: not done.
  notifier->Fetch(Server().c_str(), "fotos\\nada.png", path.get(), done);
  // done was still true from the first fetch, so Fetch must clear it on failure.
  EXPECT_FALSE(done);
}
