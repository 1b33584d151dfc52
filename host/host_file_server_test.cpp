// The host serving the module update loader's file requests over loopback:
// hand-made requests check the answers and refusals, and the loader itself
// fetches, lists and reports progress against the same server.
#include "host/host_file_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <mutex>
#include <random>

#include "platform/config/ini_file.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/crc32.h"
#include "server/common/loader/kuv_loader.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/locator_cache.h"
#include "server/common/remote/locator_texts.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_server.h"
#include "server/common/remote/raw_client_for_tests.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

class TFilesHandler : public IkuvPackageHandler {
 public:
  explicit TFilesHandler(const std::string& folder) : files_(folder) {}
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string& requests) override {
    return files_.Serve(requests);
  }
  void ConnectionFailed(const std::string&, const std::string& message) override {
    std::lock_guard<std::mutex> hold(lock);
    failures.push_back(message);
  }

  std::mutex lock;
  std::vector<std::string> failures;

 private:
  THostFileServer files_;
};

// One reply as the client sees it: the bytes, or the refusal's text.
struct TReply {
  bool Refused = false;
  std::string Bytes;
};

class HostFileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(files_ / "Apps/sub"));
    WriteFileAtomic(files_ / "Apps/Mod.dll", "0123456789");
    WriteFileAtomic(files_ / "Apps/b!y.kuv", "y");
    WriteFileAtomic(files_ / "Apps/A!x.kuv", "x");
    WriteFileAtomic(files_ / "Apps/plain.kuv", "p");
    WriteFileAtomic(outside_ / "secret", "conteudo secreto");
    // Beside the modules: an upload and a file of the folder's top.
    ASSERT_TRUE(ForceDirectories(files_ / "temp"));
    WriteFileAtomic(files_ / "temp/kuv1A2B.tmp", "conteudo secreto");
    WriteFileAtomic(files_ / "relatorio.txt", "conteudo secreto");
    ASSERT_TRUE(ForceDirectories(files_ / "Apps/dentro"));
    ASSERT_EQ(symlink((files_ / "temp").c_str(), (files_ / "Apps/dentro/temp").c_str()), 0);
    ASSERT_EQ(symlink((outside_ / "secret").c_str(), (files_ / "Apps/leak").c_str()), 0);
    handler_ = std::make_unique<TFilesHandler>(files_.Path());
    server_ = std::make_unique<TkuvPackageServer>(*handler_);
    address_ = "127.0.0.1:" + std::to_string(server_->Port());
  }
  void TearDown() override { server_.reset(); }

  // Sends the records in one "KVFT" section and reads one reply per record.
  std::vector<TReply> Exchange(const std::vector<TFileRequest>& records, size_t replies) {
    TClientConn conn(address_, TClientConn::kModeCall);
    TkuvPackage package(conn);
    TkuvPackageWriter writer(package);
    writer.BeginFileSection();
    for (const TFileRequest& r : records) writer.WriteFileRequest(EncodeFileRequest(r));
    writer.EndFileSection();
    TkuvPackageReader reader(package);
    std::vector<TReply> got;
    for (size_t i = 0; i < replies; ++i) {
      TReply reply;
      TMemoryStream bytes;
      try {
        reader.ReadFile(bytes);
        reply.Bytes = bytes.ToString();
      } catch (const ERemoteFileError& e) {
        reply.Refused = true;
        reply.Bytes = e.Message();
      }
      got.push_back(reply);
    }
    return got;
  }
  TReply One(const TFileRequest& request) { return Exchange({request}, 1).at(0); }

  ScratchFolder files_, outside_;
  std::unique_ptr<TFilesHandler> handler_;
  std::unique_ptr<TkuvPackageServer> server_;
  std::string address_;
};

TEST_F(HostFileServerTest, FilesAnswerFromTheirOffsetAndMissingOnesAnswerEmpty) {
  struct Case {
    std::string name;
    int32_t offset;
    std::string bytes;
  };
  const Case cases[] = {
      {"apps\\mod.dll", 0, "0123456789"},  // names resolve ignoring case
      {"\\apps\\MOD.DLL", 4, "456789"},    // one leading "\" is dropped
      {"apps/mod.dll", 9, "9"},
      {"apps\\mod.dll", 10, ""},  // at the end
      {"apps\\mod.dll", 11, ""},  // past the end
      {"apps\\absent.dll", 0, ""},
      {"apps\\sub", 0, ""},  // a folder is no file
  };
  for (const Case& c : cases) {
    TReply reply = One({fcGetFile, c.name, c.offset, 0});
    EXPECT_FALSE(reply.Refused) << c.name << " " << reply.Bytes;
    EXPECT_EQ(reply.Bytes, c.bytes) << c.name << "@" << c.offset;
  }
}

// Bytes that do not compress, so that a file of them fills the sockets.
std::string NoiseBytes(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Readers that ask for a large file and take nothing of it (8 links).
std::vector<TTcpLink> StalledReaders(uint16_t port) {
  TMemoryStream requestBytes;
  {
    TkuvPackage package(requestBytes);
    TkuvPackageWriter writer(package);
    writer.WriteFileRequest(EncodeFileRequest({fcGetFile, "apps\\big.bin", 0, 0}));
  }
  const std::string request = requestBytes.ToString();
  std::vector<TTcpLink> stalled;
  for (int i = 0; i < 8; ++i) {
    stalled.push_back(raw_client::ConnectRaw(port));
    send(stalled.back().Handle(), request.data(), request.size(), MSG_NOSIGNAL);
  }
  Sleep(300);  // their answers fill what the sockets take
  return stalled;
}

// Readers that ask for a large file and take nothing of it hold no worker:
// another client is answered at once, and they are closed, with a reset that
// ends the link on the client's side too, once they have taken nothing for
// the receipt time-out. The file goes out whole, in many pieces, to a client
// that reads it.
TEST_F(HostFileServerTest, StalledReadersOfALargeFileHoldNoWorker) {
  const std::string big = NoiseBytes(24 << 20);
  WriteFileAtomic(files_ / "Apps/big.bin", big);
  TPackageServerSettings settings;
  settings.Workers = 2;
  // Held workers would answer the small file only once the stalled readers
  // are dropped, a receipt time-out later: the answer's bound stays below it.
  settings.ReceiptTimeout = 3000;
  server_ = std::make_unique<TkuvPackageServer>(*handler_, settings);
  address_ = "127.0.0.1:" + std::to_string(server_->Port());
  std::vector<TTcpLink> stalled = StalledReaders(server_->Port());
  const uint64_t start = GetTickCount64();
  EXPECT_EQ(One({fcGetFile, "apps\\mod.dll", 0, 0}).Bytes, "0123456789");
  EXPECT_LT(GetTickCount64() - start, 2500u);
  // Each is dropped a receipt time-out after it took its last byte, which at
  // load comes late: the test waits for the drops themselves.
  const uint64_t waitEnd = GetTickCount64() + 120000;
  while (GetTickCount64() < waitEnd) {
    {
      std::lock_guard<std::mutex> hold(handler_->lock);
      if (handler_->failures.size() >= stalled.size()) break;
    }
    Sleep(100);
  }
  {
    std::lock_guard<std::mutex> hold(handler_->lock);
    EXPECT_EQ(handler_->failures,
              std::vector<std::string>(stalled.size(), std::string("resposta não lida pelo cliente em 3 s"_w)));
  }
  // The link is over on the client's side too, whatever it left unread: the
  // reset follows the failure's record, so the test waits for it (bounded).
  const auto established = [](const TTcpLink& link) {
    tcp_info info{};
    socklen_t size = sizeof info;
    EXPECT_EQ(getsockopt(link.Handle(), IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    return info.tcpi_state == TCP_ESTABLISHED;
  };
  const uint64_t resetEnd = GetTickCount64() + 60000;
  while (std::any_of(stalled.begin(), stalled.end(), established) && GetTickCount64() < resetEnd) Sleep(50);
  for (const TTcpLink& link : stalled) EXPECT_FALSE(established(link));
  const TReply whole = One({fcGetFile, "apps\\big.bin", 1000, 0});
  EXPECT_EQ(whole.Bytes.size(), big.size() - 1000);
  EXPECT_TRUE(whole.Bytes == big.substr(1000));
}

// Stalled readers fill the server's connections: a new client closes the
// one whose reader has taken nothing the longest, as it would an idle one.
TEST_F(HostFileServerTest, StalledReadersGiveWayToANewClientAtTheConnectionCap) {
  WriteFileAtomic(files_ / "Apps/big.bin", NoiseBytes(24 << 20));
  TPackageServerSettings settings;
  settings.MaxConnections = 8;
  settings.Workers = 1;  // the readers wait for room to write, not for a worker, whatever the load
  server_ = std::make_unique<TkuvPackageServer>(*handler_, settings);
  address_ = "127.0.0.1:" + std::to_string(server_->Port());
  std::vector<TTcpLink> stalled = StalledReaders(server_->Port());
  const TReply reply = One({fcGetFile, "apps\\mod.dll", 0, 0});
  EXPECT_FALSE(reply.Refused) << reply.Bytes;
  EXPECT_EQ(reply.Bytes, "0123456789");
  EXPECT_EQ(server_->Counts().Evicted, 1);
}

TEST_F(HostFileServerTest, PathsOutOfTheFolderNegativeOffsetsAndUnknownCommandsAreRefused) {
  const TFileRequest cases[] = {
      {fcGetFile, "..\\secret", 0, 0},      {fcGetFile, "apps\\..\\..\\x", 0, 0}, {fcGetFile, "/etc/passwd", 0, 0},
      {fcGetFile, "\\\\srv\\share\\x", 0, 0}, {fcGetFile, "C:\\x", 0, 0},         {fcGetFile, "apps\\leak", 0, 0},
      {fcGetFile, "apps\\mod.dll", -1, 0},  {9, "apps\\mod.dll", 0, 0},           {fcListFiles, "..\\*", 0, 0},
      // Only the published modules go out: no upload, nothing beside "apps".
      {fcGetFile, "temp\\kuv1A2B.tmp", 0, 0}, {fcGetFile, "\\TEMP\\KUV1A2B.TMP", 0, 0}, {fcGetFile, "relatorio.txt", 0, 0},
      {fcGetFile, "apps\\..\\temp\\kuv1A2B.tmp", 0, 0}, {fcGetFile, "apps\\dentro\\temp\\kuv1A2B.tmp", 0, 0},
      {fcListFiles, "temp\\*", 0, 0},         {fcListFiles, "*", 0, 0},            {fcListFiles, "apps\\dentro\\temp\\*", 0, 0},
  };
  for (const TFileRequest& c : cases) {
    TReply reply = One(c);
    EXPECT_TRUE(reply.Refused) << c.Name << " " << c.Command;
    EXPECT_EQ(reply.Bytes.find("conteudo secreto"), std::string::npos);
  }
}

TEST_F(HostFileServerTest, ListsAreRelativeWithBackslashesSortedIgnoringCase) {
  EXPECT_EQ(One({fcListFiles, "apps\\*!*.kuv", 0, kListRequestSecond}).Bytes,
            "Apps\\A!x.kuv\r\nApps\\b!y.kuv\r\n");
  EXPECT_EQ(One({fcListFiles, "\\APPS\\?!?.KUV", 0, kListRequestSecond}).Bytes,
            "Apps\\A!x.kuv\r\nApps\\b!y.kuv\r\n");
  EXPECT_EQ(One({fcListFiles, "apps\\nothing\\*", 0, kListRequestSecond}).Bytes, "");
}

TEST_F(HostFileServerTest, BatchesAreReadWholeThenAnsweredInOrderUpToAThousandItems) {
  std::vector<TReply> replies = Exchange({{fcBatchItem, "apps\\mod.dll", 8, 0},
                                          {fcBatchItem, "apps\\absent", 0, 0},
                                          {fcBatchItem, "apps\\leak", 0, 0},
                                          {fcBatchItem, "apps\\a!x.kuv", 0, 0},
                                          {fcBatchEnd, "apps\\a!x.kuv", 0, 0}},
                                         4);
  EXPECT_EQ(replies[0].Bytes, "89");
  EXPECT_EQ(replies[1].Bytes, "");
  EXPECT_TRUE(replies[2].Refused);
  EXPECT_EQ(replies[3].Bytes, "x");

  std::vector<TFileRequest> tooMany(kMaxFileBatch + 1, {fcBatchItem, "apps\\mod.dll", 0, 0});
  tooMany.push_back({fcBatchEnd, "", 0, 0});
  TReply first = Exchange(tooMany, 1).at(0);
  EXPECT_TRUE(first.Refused);
  EXPECT_NE(first.Bytes.find("1000"), std::string::npos);
  // The server is still there for the next client.
  EXPECT_EQ(One({fcGetFile, "apps\\mod.dll", 0, 0}).Bytes, "0123456789");
}

TEST_F(HostFileServerTest, EveryRequestIsLogged) {
  One({fcGetFile, "apps\\mod.dll", 3, 0});
  One({fcGetFile, "apps\\leak", 0, 0});
  std::string log;
  for (const std::string& file : ListFiles(TraceFolder(), "*KVFT_*.txt")) log += ReadFileBytes(TraceFolder() + file);
  EXPECT_NE(log.find("2 apps\\mod.dll 3 7"), std::string::npos) << log;
  EXPECT_NE(log.find("2 apps\\leak 0 0 Caminho recusado"), std::string::npos) << log;
}

// The loader against the same server, located through the locator's cache.
class LoaderOverLoopbackTest : public HostFileServerTest {
 protected:
  void SetUp() override {
    HostFileServerTest::SetUp();
    saved_network_ = LocatorNetwork();
    SetLocatorNetwork({9, "127.255.255.255", 100});  // nothing answers a broadcast
    CachePut(Query(), address_, 0);
    SetVersion("1");
  }
  void TearDown() override {
    CacheRemove(Query());
    SetLocatorNetwork(saved_network_);
    HostFileServerTest::TearDown();
  }
  static std::string Query() { return std::string(kLibraryQueryPrefix) + " quillomar"; }
  void SetVersion(const std::string& version) {
    WriteFileAtomic(base_ / "_version.ini", "[Attributes]\r\nGlobalVersion=" + version + "\r\n");
    process_ = std::make_unique<TLoaderProcess>(base_.Path() + "/", "UNKNOWN");
  }
  // extra: more sections of the descriptor.
  void Publish(const std::string& name, const std::string& bytes, const std::string& extra = {}) {
    WriteFileAtomic(files_ / ("Apps/" + name), bytes);
    WriteFileAtomic(files_ / ("Apps/" + name + ".upd"), "[Attributes]\r\nCheckSum=" +
                                                          std::to_string(CRC32String(bytes)) +
                                                          "\r\nAge=1484750848\r\n" + extra);
  }

  ScratchFolder base_;
  std::unique_ptr<TLoaderProcess> process_;
  TLocatorNetwork saved_network_;
};

TEST_F(LoaderOverLoopbackTest, FetchesReportsProgressAndListsFromTheCacheWhileTheVersionHolds) {
  std::string bytes(200000, 'm');
  Publish("mod.dll", bytes);
  TkuvLoader loader(*process_);
  std::vector<std::string> texts;
  loader.OnProgress = [&](TCustomLoader&, const std::string& text, int32_t percent) {
    texts.push_back(text + " " + std::to_string(percent));
  };
  EXPECT_EQ(loader.FetchFile("mod.dll"), base_ / "mod.dll");
  EXPECT_EQ(ReadFileBytes(base_ / "mod.dll"), bytes);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "apps\\mod.dll 0");
  EXPECT_EQ(texts.back(), "apps\\mod.dll 100");
  for (const std::string& text : texts) EXPECT_EQ(text.find(".upd"), std::string::npos) << text;

  std::vector<std::string> names;
  loader.GetFileList("apps\\*!*.kuv", names);
  const std::vector<std::string> first{"Apps\\A!x.kuv", "Apps\\b!y.kuv"};
  EXPECT_EQ(names, first);
  WriteFileAtomic(files_ / "Apps/c!z.kuv", "z");
  loader.GetFileList("apps\\*!*.kuv", names);
  EXPECT_EQ(names, first);  // version 1 still holds
  SetVersion("2");
  TkuvLoader next(*process_);
  next.GetFileList("apps\\*!*.kuv", names);
  EXPECT_EQ(names.size(), 3u);
}

// A server whose every answer is a list one byte over the loader's limit.
class TOversizedListHandler : public IkuvPackageHandler {
 public:
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string&) override {
    return WrittenAnswer([](TkuvPackageWriter& writer) {
      std::string names(static_cast<size_t>(TkuvLoader::kMaxFileList) + 1, 'a');
      TMemoryStream list(names);
      writer.WriteFileReply(0, list, static_cast<int32_t>(names.size()));
    });
  }
};

TEST_F(LoaderOverLoopbackTest, AFileListPastSixteenMegabytesFailsAndIsNotCached) {
  TOversizedListHandler oversized;
  TkuvPackageServer server(oversized);
  CachePut(Query(), "127.0.0.1:" + std::to_string(server.Port()), 0);
  ASSERT_TRUE(ForceDirectories(base_ / "_updcache"));
  TkuvLoader loader(*process_);
  std::vector<std::string> names;
  EXPECT_THROW(loader.GetFileList("apps\\*!*.kuv", names), Exception);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(FileExists(base_ / "_updcache/apps__!_.kuv"));
}

// A forged server's replies are written raw: the file reply's marker, then
// stored pieces of its compressed frame, the first holding value and size.
std::string Int32Bytes(int32_t value) {
  std::string bytes(4, '\0');
  PutInt32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

void SendStoredPiece(TkuvPackage& package, const std::string& bytes) {
  const std::string piece = Int32Bytes(static_cast<int32_t>(bytes.size() + 1)) + "\x80" + bytes;
  package.WriteRaw(piece.data(), static_cast<int64_t>(piece.size()));
  package.Flush();
}

void SendFileReplyStart(TkuvPackage& package, int32_t size, const std::string& bytes) {
  package.WriteInt(pmFileReply);
  SendStoredPiece(package, Int32Bytes(0) + Int32Bytes(size) + bytes);
}

// A reply that gives ten bytes of the size it announces.
class TForgedReplyHandler : public IkuvPackageHandler {
 public:
  explicit TForgedReplyHandler(int32_t size) : size_(size) {}
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string&) override {
    return std::make_unique<TCutShort>(size_);
  }

 private:
  struct TCutShort : IkuvAnswerPieces {
    explicit TCutShort(int32_t size) : Size(size) {}
    bool WriteNext(TkuvPackageWriter& writer) override {
      if (sent) throw Exception("forjado");  // the connection closes with the reply cut short
      SendFileReplyStart(writer.Package(), Size, "0123456789");
      sent = true;
      return true;
    }
    int32_t Size;
    bool sent = false;
  };
  int32_t size_;
};

TEST_F(LoaderOverLoopbackTest, AForgedServerFailsTheLoadWithoutHarm) {
  for (int32_t size : {1 << 30, INT32_MAX, -1}) {
    SCOPED_TRACE(size);
    TForgedReplyHandler forged(size);
    TkuvPackageServer server(forged);
    CachePut(Query(), "127.0.0.1:" + std::to_string(server.Port()), 0);
    TkuvLoader loader(*process_);
    EXPECT_THROW(loader.FetchFile("mod.dll"), Exception);
    EXPECT_FALSE(FileExists(base_ / "mod.dll"));
  }
}

// Files as the folder has them, but a batch is answered with a reply that
// never ends: a few bytes every 20 ms, each well within a read's time-out.
class TEndlessBatchHandler : public IkuvPackageHandler {
 public:
  explicit TEndlessBatchHandler(const std::string& folder) : files_(folder) {}
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string& requests) override {
    const auto* first = reinterpret_cast<const uint8_t*>(requests.data());
    if (DecodeFileRequest(std::span<const uint8_t, kFileRequestSize>(first, kFileRequestSize)).Command != fcBatchItem)
      return files_.Serve(requests);
    return std::make_unique<TEndless>();
  }

 private:
  // Until the loader hangs up (the send then fails), or the test is long over.
  struct TEndless : IkuvAnswerPieces {
    bool WriteNext(TkuvPackageWriter& writer) override {
      if (end == 0) {
        end = GetTickCount64() + 30000;
        SendFileReplyStart(writer.Package(), INT32_MAX, "upd");
        return true;
      }
      Sleep(20);
      SendStoredPiece(writer.Package(), "[x]\r\n");
      return GetTickCount64() < end;
    }
    uint64_t end = 0;
  };
  THostFileServer files_;
};

// The loader's time-out comes from the client settings; restored at the end.
class TLoaderTimeoutScope {
 public:
  explicit TLoaderTimeoutScope(int32_t milliseconds) : saved_(TkuvClientCfg::Settings()) {
    TkuvClientSettings settings = saved_;
    settings.LoaderTimeout = milliseconds;
    TkuvClientCfg::SetSettings(settings);
  }
  ~TLoaderTimeoutScope() { TkuvClientCfg::SetSettings(saved_); }

 private:
  const TkuvClientSettings saved_;
};

TEST_F(LoaderOverLoopbackTest, ABatchThatNeverEndsFailsInTheSetTimeWithNothingWritten) {
  Publish("dep.dll", "dependency");
  Publish("mod.dll", "module", "[hard_dependencies]\r\ndep.dll=\r\n");
  TEndlessBatchHandler endless(files_.Path());
  TkuvPackageServer server(endless);
  CachePut(Query(), "127.0.0.1:" + std::to_string(server.Port()), 0);
  TLoaderTimeoutScope timeout(1500);
  TkuvLoader loader(*process_);
  const uint64_t start = GetTickCount64();
  try {
    loader.FetchFile("mod.dll");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "A transferência de arquivos não terminou em 1500 ms"_w);
  }
  const uint64_t took = GetTickCount64() - start;
  EXPECT_GE(took, 1500u);
  EXPECT_LT(took, 4500u);
  EXPECT_EQ(ListFiles(base_.Path(), "*"), (std::vector<std::string>{"_version.ini"}));
  for (const std::string& cached : ListFiles(base_ / "_updcache", "*")) {
    EXPECT_EQ(cached.find("dep"), std::string::npos) << cached;  // not even a part
    EXPECT_EQ(cached.find(".~tmp"), std::string::npos) << cached;
  }
}

// Update descriptors damaged on the server: each load fetches or fails, cleanly.
TEST_F(LoaderOverLoopbackTest, DamagedDescriptorsFetchOrFailCleanly) {
  Publish("mod.dll", "module");
  const std::string descriptor = ReadFileBytes(files_ / "Apps/mod.dll.upd");
  std::mt19937 random(20261215);
  for (int i = 0; i < 12; ++i) {
    WriteFileAtomic(files_ / "Apps/mod.dll.upd", test::MutateBytes(descriptor, random));
    DeleteFile(base_ / "mod.dll");
    TkuvLoader loader(*process_);
    try {
      if (loader.FetchFile("mod.dll") == base_ / "mod.dll") {
        EXPECT_EQ(ReadFileBytes(base_ / "mod.dll"), "module") << i;
      }
    } catch (const Exception&) {
      // A refusal is a clean way out.
    }
  }
}

TEST_F(LoaderOverLoopbackTest, AFailingProgressHandlerCancelsTheLoad) {
  Publish("mod.dll", "module");
  TkuvLoader loader(*process_);
  loader.OnProgress = [](TCustomLoader&, const std::string&, int32_t) { throw Exception("parar"); };
  EXPECT_THROW(loader.FetchFile("mod.dll"), Exception);
  EXPECT_TRUE(loader.Cancelled());
  EXPECT_FALSE(FileExists(base_ / "mod.dll"));
}

TEST_F(LoaderOverLoopbackTest, NoServerGivesTheConnectionErrorAfterThreeAttempts) {
  server_.reset();
  TkuvLoader loader(*process_);
  try {
    loader.FetchFile("mod.dll");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // Each of the three attempts tried three times; the last error names the connection.
    EXPECT_NE(e.Message().find(std::string("Último erro:Não foi possível conectar ao servidor"_w)), std::string::npos)
        << e.Message();
  }
}

}  // namespace
}  // namespace kuv
