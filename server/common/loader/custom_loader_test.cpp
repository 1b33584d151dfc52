// The module update loader's algorithm over a server stand-in that answers
// from a map of published files and can fail or refuse transfers. Each
// TLoaderProcess stands for one process.
#include "server/common/loader/custom_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/temp_files.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/crc32.h"
#include "server/common/loader/delta_file.h"
#include "server/common/loader/download_header.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/loader/zip_for_tests.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

// A packed DOS date-time, date in the high word and time in the low one. The low five bits count
// two-second steps, so 29 means 58 seconds and the value survives being set as a file time and
// read back. kAge - 100 is a valid stamp too: the low word goes from 29885 to 29785, which is
// 14:34:50 instead of 14:37:58.
constexpr uint32_t kAge = (44u << 9 | 3u << 5 | 5u) << 16 | (14u << 11 | 37u << 5 | 29u);

// Replaces the transport under TCustomLoader, so the tests run the real update algorithm and judge
// it by the requests it makes and the files it leaves.
class TFakeLoader : public TCustomLoader {
 public:
  TFakeLoader(TLoaderProcess& process, std::map<std::string, std::string>& published)
      : TCustomLoader(process), published_(published) {}

  // Every transfer as "path@offset" + label; a batch as "batch:" + its paths.
  std::vector<std::string> Requests;
  // The next transfers of FailPath fail after writing this many bytes of the answer.
  std::string FailPath;
  int FailNext = 0;
  size_t FailAfter = 0;
  std::string Refused;

  void GetFileList(const std::string&, std::vector<std::string>&) override {}

 protected:
  void GetConnection() override {}
  void Disconnect() override {}
  void FetchRemote(const std::string& path, const std::string& label, TStream& stream, int32_t offset) override {
    Requests.push_back(path + "@" + std::to_string(offset) + label);
    if (path == Refused) throw ERemoteFileError("negado");
    auto found = published_.find(path);
    // An unknown path gives an empty answer rather than an error. The offset is compared with the
    // size first because substr throws when it starts past the end.
    std::string bytes = found == published_.end() || static_cast<size_t>(offset) >= found->second.size()
                            ? std::string()
                            : found->second.substr(static_cast<size_t>(offset));
    stream.Seek(0, SeekOrigin::End);
    if (path == FailPath && FailNext > 0) {
      --FailNext;
      // Limited to what is left of the answer. With FailAfter 1200 and 5000 bytes from offset 0,
      // 1200 bytes reach the stream before the error.
      stream.WriteBuffer(bytes.data(), static_cast<int64_t>(std::min(FailAfter, bytes.size())));
      throw Exception("link down");
    }
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  // last is the index of the final item, itself part of the batch. The batch makes one entry in
  // Requests, and an item that is not published leaves its stream as it was.
  void FetchBatch(std::vector<TRemoteFileDef>& items, int last) override {
    std::string batch = "batch:";
    for (int i = 0; i <= last; ++i) batch += " " + items[i].RemotePath;
    Requests.push_back(batch);
    for (int i = 0; i <= last; ++i) {
      auto found = published_.find(items[i].RemotePath);
      if (found != published_.end())
        items[i].Stream->WriteBuffer(found->second.data(), static_cast<int64_t>(found->second.size()));
    }
  }

 private:
  std::map<std::string, std::string>& published_;
};

class LoaderTest : public ::testing::Test {
 protected:
  // The descriptors made below name the same version 7, which lets a cached one count as current.
  void SetUp() override { WriteFileAtomic(base_ / "_version.ini", "[Attributes]\r\nGlobalVersion=7\r\n"); }

  // A new process and its loader.
  TFakeLoader& NewProcess(const std::string& windowsVersion = "UNKNOWN") {
    // The old loader goes first because it refers to the process replaced on the next line. The
    // folder and published_ stay, so a new process starts with empty memory but finds the files
    // and cache of the earlier ones. A reference returned by an earlier call dangles from here on.
    loader_.reset();
    process_ = std::make_unique<TLoaderProcess>(base_.Path() + "/", windowsVersion);
    loader_ = std::make_unique<TFakeLoader>(*process_, published_);
    return *loader_;
  }

  // more is appended while [Attributes] is still open: "IsPack=1" becomes another attribute, while
  // text that starts with "[source]" opens its own section.
  static std::string Descriptor(const std::string& bytes, const std::string& more = {}, uint32_t age = kAge) {
    return "[Attributes]\r\nGlobalVersion=7\r\nCheckSum=" + std::to_string(CRC32String(bytes)) +
           "\r\nAge=" + std::to_string(age) + "\r\n" + more;
  }
  void Publish(const std::string& name, const std::string& bytes, const std::string& more = {}) {
    published_["apps\\" + name] = bytes;
    published_["apps\\" + name + ".upd"] = Descriptor(bytes, more);
  }
  // A local copy as an earlier update left it.
  void HaveLocal(const std::string& name, const std::string& bytes, uint32_t age = kAge - 100) {
    WriteFileAtomic(base_ / name, bytes);
    // Set after the write, which would otherwise leave the current time as the file's age.
    SetFileDosDateTime(base_ / name, age);
    WriteFileAtomic(base_ / (name + ".upd"), Descriptor(bytes, {}, age));
  }
  std::string Local(const std::string& name) { return ReadFileBytes(base_ / name); }
  std::string Cached(const std::string& escaped) { return base_ / ("_updcache/" + escaped); }
  size_t Count(const std::string& request) {
    return static_cast<size_t>(std::count(loader_->Requests.begin(), loader_->Requests.end(), request));
  }

  // Members are destroyed in reverse order: the loader before the process and the map it refers
  // to, and the folder last.
  ScratchFolder base_;
  std::map<std::string, std::string> published_;
  std::unique_ptr<TLoaderProcess> process_;
  std::unique_ptr<TFakeLoader> loader_;
};

TEST_F(LoaderTest, NewFileArrivesOnceAndStaysCurrentAcrossProcesses) {
  Publish("mod.dll", "new module");
  TFakeLoader& loader = NewProcess();
  EXPECT_EQ(loader.FetchFile("mod.dll"), base_ / "mod.dll");
  EXPECT_EQ(Local("mod.dll"), "new module");
  EXPECT_EQ(FileDosDateTime(base_ / "mod.dll"), kAge);
  EXPECT_EQ(ReadFileBytes(base_ / "mod.dll.upd"), ReadFileBytes(Cached("mod.dll.upd")));
  EXPECT_EQ(loader.Requests, (std::vector<std::string>{"apps\\mod.dll.upd@0", "apps\\mod.dll@0"}));
  EXPECT_FALSE(FileExists(base_ / "mod.dll.~tmp"));

  loader.FetchFile("MOD.DLL");  // loaded in this process: nothing asked
  EXPECT_EQ(loader.Requests.size(), 2u);

  EXPECT_EQ(NewProcess().FetchFile("mod.dll"), base_ / "mod.dll");
  EXPECT_TRUE(loader_->Requests.empty());  // the cached descriptor holds for version 7
}

// Each row leaves "old" on disk and publishes "new", so the final content shows whether a fetch
// took place. The first row is fetched although the local descriptor also has Age kAge: the age
// that counts is the file's modification time. In the second row the local descriptor already
// names the checksum of "new", and it is believed over the file's real bytes.
TEST_F(LoaderTest, OnlyAChangedChecksumWithANewNonZeroAgeIsFetched) {
  struct Case {
    const char* what;
    std::string localDescriptorBytes;  // the checksum the local descriptor names
    uint32_t publishedAge;
    uint32_t localAge;
    bool fetched;
  };
  const Case cases[] = {
      {"changed", "old", kAge, kAge - 100, true},
      {"equal checksum", "new", kAge, kAge - 100, false},
      {"age 0", "old", 0, kAge - 100, false},
      {"same age as the local file", "old", kAge, kAge, false},
  };
  for (const Case& c : cases) {
    published_["apps\\mod.dll"] = "new";
    published_["apps\\mod.dll.upd"] = Descriptor("new", {}, c.publishedAge);
    WriteFileAtomic(base_ / "mod.dll", "old");
    SetFileDosDateTime(base_ / "mod.dll", c.localAge);
    WriteFileAtomic(base_ / "mod.dll.upd", Descriptor(c.localDescriptorBytes));
    // Otherwise the descriptor cached by the previous row would hold for version 7, and this row's
    // publishedAge would not be read.
    DeleteFile(Cached("mod.dll.upd"));
    NewProcess().FetchFile("mod.dll");
    EXPECT_EQ(Local("mod.dll"), c.fetched ? "new" : "old") << c.what;
  }
}

TEST_F(LoaderTest, AChangedFileIsRebuiltFromItsDeltaAndABadHeaderBringsTheWholeFile) {
  std::string old(70000, 'o'), now = old;
  now.replace(1000, 5, "NOVOS");
  TMemoryStream newStream(now), oldStream(old), delta;
  MakeStreamDiff(newStream, oldStream, delta, {}, 10);
  uint32_t oldSum = CRC32String(old);
  for (bool goodHeader : {true, false}) {
    TMemoryStream diffFile;
    WriteDeltaFileHeader(diffFile, oldSum, goodHeader ? CRC32String(now) : 12345);
    diffFile.WriteBuffer(delta.Memory(), delta.GetSize());
    // [Diff_Files] maps the checksum of a local file to the delta that starts from it, so the key
    // is the checksum of old, not of now.
    Publish("mod.dll", now, "[Diff_Files]\r\n" + std::to_string(oldSum) + "=mod.diff\r\n");
    published_["apps\\mod.diff"] = diffFile.ToString();
    HaveLocal("mod.dll", old);
    DeleteFile(Cached("mod.dll.upd"));
    NewProcess().FetchFile("mod.dll");
    EXPECT_EQ(Local("mod.dll"), now);
    EXPECT_EQ(FileDosDateTime(base_ / "mod.dll"), kAge);
    EXPECT_EQ(Count("apps\\mod.diff@0"), 1u);
    // The delta is asked for in both rounds; the whole file is asked for in the second alone,
    // after the header with 12345 is refused.
    EXPECT_EQ(Count("apps\\mod.dll@0"), goodHeader ? 0u : 1u) << goodHeader;
  }
}

TEST_F(LoaderTest, InterruptedDownloadsResumeAndAForeignPartRestarts) {
  std::string bytes(5000, 'x');
  bytes[4999] = 'y';
  Publish("big.dll", bytes);
  TFakeLoader& loader = NewProcess();
  loader.FailPath = "apps\\big.dll";
  loader.FailNext = 1;
  loader.FailAfter = 1200;
  // The first attempt stores 1200 of the 5000 bytes and breaks; the second, labelled " n. 2", asks
  // for the rest from 1200 within the same FetchFile call.
  loader.FetchFile("big.dll");
  EXPECT_EQ(Local("big.dll"), bytes);
  EXPECT_EQ(loader.Requests, (std::vector<std::string>{"apps\\big.dll.upd@0", "apps\\big.dll@0",
                                                       "apps\\big.dll@1200 n. 2"}));

  // Three failures: the part stays for the next run, which resumes it.
  DeleteFile(base_ / "big.dll");
  TFakeLoader& failing = NewProcess();
  failing.FailPath = "apps\\big.dll";
  failing.FailNext = 3;
  failing.FailAfter = 1000;
  try {
    failing.FetchFile("big.dll");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(std::string("mesmo após 3 tentativas."_w)), std::string::npos);
    EXPECT_NE(e.Message().find(std::string("Último erro:link down"_w)), std::string::npos);
  }
  EXPECT_EQ(failing.Requests.back(), "apps\\big.dll@2000 n. 3");
  // Three attempts from 0, 1000 and 2000 add 1000 bytes each: 12 bytes of header and 3000 of
  // content, 3012 in total. The offsets asked for leave the header out.
  EXPECT_EQ(FileSize(base_ / "big.dll.~tmp"), kDownloadHeaderSize + 3000);
  NewProcess().FetchFile("big.dll");
  // No descriptor request, as the one cached for version 7 still holds. The attempt count starts
  // anew, so the resumed transfer has no label.
  EXPECT_EQ(loader_->Requests, (std::vector<std::string>{"apps\\big.dll@3000"}));
  EXPECT_EQ(Local("big.dll"), bytes);

  // Another file's part (its header names another checksum) starts over.
  DeleteFile(base_ / "big.dll");
  TMemoryStream foreign;
  // The header is well formed, so the checksum 99 is what tells the part apart; its four bytes
  // must be dropped, not continued from offset 4.
  WriteDownloadHeader(foreign, 99);
  foreign.WriteBuffer("zzzz", 4);
  WriteFileAtomic(base_ / "big.dll.~tmp", foreign.ToString());
  NewProcess().FetchFile("big.dll");
  EXPECT_EQ(loader_->Requests, (std::vector<std::string>{"apps\\big.dll@0"}));
  EXPECT_EQ(Local("big.dll"), bytes);
}

// When "<file>.~tmp" cannot be made (a folder holds its name), the download
// goes through a file of the private temporary folder, removed afterwards.
TEST_F(LoaderTest, ADownloadWhosePartCannotBeMadeGoesThroughATemporaryFile) {
  Publish("mod.dll", "new module");
  ASSERT_TRUE(ForceDirectories(base_ / "mod.dll.~tmp"));
  const auto temporaryFiles = [] {
    return std::distance(std::filesystem::directory_iterator(TempFolder()), std::filesystem::directory_iterator());
  };
  const auto before = temporaryFiles();
  TFakeLoader& loader = NewProcess();
  EXPECT_EQ(loader.FetchFile("mod.dll"), base_ / "mod.dll");
  EXPECT_EQ(Local("mod.dll"), "new module");
  EXPECT_EQ(loader.Requests, (std::vector<std::string>{"apps\\mod.dll.upd@0", "apps\\mod.dll@0"}));
  EXPECT_EQ(temporaryFiles(), before);
}

TEST_F(LoaderTest, WrongBytesNeverReplaceTheFileAndRefusalsAreNotRetried) {
  Publish("mod.dll", "published");
  // The descriptor keeps the checksum of "published", so a transfer completes and then fails the
  // check.
  published_["apps\\mod.dll"] = "corrupted";
  HaveLocal("mod.dll", "old");
  TFakeLoader& loader = NewProcess();
  EXPECT_THROW(loader.FetchFile("mod.dll"), Exception);
  EXPECT_EQ(Local("mod.dll"), "old");
  // The third attempt starts from 0 as well: content with the wrong checksum is dropped, since
  // resuming it could not mend it.
  EXPECT_EQ(Count("apps\\mod.dll@0 n. 3"), 1u);

  TFakeLoader& refusing = NewProcess();
  refusing.Refused = "apps\\mod.dll";
  EXPECT_THROW(refusing.FetchFile("mod.dll"), ERemoteFileError);
  // No label, so this was the first attempt and no second one followed.
  EXPECT_EQ(refusing.Requests.back(), "apps\\mod.dll@0");
  EXPECT_EQ(Local("mod.dll"), "old");
}

TEST_F(LoaderTest, MissingFilesGiveAnEmptyPathAndAnEmptyReplyKeepsTheOldFile) {
  published_["apps\\gone.dll.upd"] = "[Attributes]\r\nGlobalVersion=7\r\nExists=0\r\n";
  TFakeLoader& loader = NewProcess();
  EXPECT_EQ(loader.FetchFile("gone.dll"), "");
  EXPECT_EQ(loader.FetchFile("never.dll"), "");  // neither descriptor nor file on the server
  // The loader itself records the absence in the cache. With true as the default, the check fails
  // if the key was not written.
  EXPECT_FALSE(TMemIniFile(Cached("never.dll.upd")).ReadBool("Attributes", "Exists", true));
  EXPECT_EQ(NewProcess().FetchFile("never.dll"), "");
  EXPECT_TRUE(loader_->Requests.empty());  // known missing for this version

  // The descriptor is published but the file does not come: the old file
  // and its descriptor stay, so the next process asks again.
  Publish("mod.dll", "new");
  published_.erase("apps\\mod.dll");
  HaveLocal("mod.dll", "old");
  std::string localDescriptor = ReadFileBytes(base_ / "mod.dll.upd");
  EXPECT_EQ(NewProcess().FetchFile("mod.dll"), base_ / "mod.dll");
  EXPECT_EQ(Local("mod.dll"), "old");
  EXPECT_EQ(ReadFileBytes(base_ / "mod.dll.upd"), localDescriptor);
  published_["apps\\mod.dll"] = "new";
  NewProcess().FetchFile("mod.dll");
  EXPECT_EQ(Local("mod.dll"), "new");
}

TEST_F(LoaderTest, DependenciesComeFirstTheirDescriptorsInOneBatch) {
  Publish("dep1.dll", "one");
  Publish("dep2.dll", "two");
  // The expected requests below contain neither self.upd nor a descriptor for it: that entry is
  // skipped as a dependency.
  Publish("mod.dll", "main", "[hard_dependencies]\r\ndep1.dll=\r\ndep2.dll=\r\nself.upd=\r\n");
  TFakeLoader& loader = NewProcess();
  loader.FetchFile("mod.dll");
  // The descriptors of both dependencies travel in one batch, then the dependencies are fetched in
  // the listed order, and the module that needs them comes last.
  EXPECT_EQ(loader.Requests,
            (std::vector<std::string>{"apps\\mod.dll.upd@0", "batch: apps\\dep1.dll.upd apps\\dep2.dll.upd",
                                      "apps\\dep1.dll@0", "apps\\dep2.dll@0", "apps\\mod.dll@0"}));
  EXPECT_EQ(Local("dep2.dll"), "two");
  EXPECT_FALSE(FileExists(Cached("dep1.dll.upd.~tmp")));
}

TEST_F(LoaderTest, TheWindowsVersionPicksTheSourceStoredUnderTheRequestedName) {
  Publish("mod.dll", "generic", "[source]\r\nWIN_10=mod10.dll\r\n");
  Publish("mod10.dll", "for ten");
  NewProcess("WIN_10").FetchFile("mod.dll");
  EXPECT_EQ(Local("mod.dll"), "for ten");
  DeleteFile(base_ / "mod.dll");
  DeleteFile(Cached("mod.dll.upd"));
  NewProcess().FetchFile("mod.dll");
  EXPECT_EQ(Local("mod.dll"), "generic");
}

TEST_F(LoaderTest, PacksExtractAndAnUnsafePackIsRecordedWithNothingWritten) {
  ScratchFolder work;
  ASSERT_TRUE(WriteZipForTests(work / "good.zip", {{"inside/a.txt", "alpha"}}));
  // The valid entry comes first: b.txt must stay absent too, so the paths have to be checked
  // before the first entry is written.
  ASSERT_TRUE(WriteZipForTests(work / "bad.zip", {{"b.txt", "beta"}, {"../x", "evil"}}));
  Publish("good.zip", ReadFileBytes(work / "good.zip"), "IsPack=1\r\n");
  Publish("bad.zip", ReadFileBytes(work / "bad.zip"), "IsPack=1\r\nIsFont=1\r\n");
  TFakeLoader& loader = NewProcess();
  loader.FetchFile("good.zip");
  EXPECT_EQ(Local("inside/a.txt"), "alpha");
  EXPECT_FALSE(TMemIniFile(Cached("good.zip.upd")).ValueExists("Attributes", "UnzipPackPending"));
  loader.FetchFile("bad.zip");
  EXPECT_FALSE(FileExists(base_ / "b.txt"));
  TMemIniFile cached(Cached("bad.zip.upd"));
  // The failure goes into the cached descriptor instead of out of FetchFile, and the pending mark
  // stays set; a pack that was extracted has no such mark.
  EXPECT_EQ(cached.ReadString("Attributes", "MsgUnzipPack", ""), std::string("Caminho inválido no pacote: ../x"_w));
  EXPECT_TRUE(cached.ReadBool("Attributes", "UnzipPackPending", false));
}

TEST_F(LoaderTest, LocalPathsStayInsideTheBaseFolder) {
  Publish("mod.dll", "main", "[hard_dependencies]\r\n..\\evil.dll=\r\n");
  // Published in full, so that the exception comes from the path check and not from a file absent
  // on the server.
  published_["apps\\..\\evil.dll.upd"] = Descriptor("evil");
  published_["apps\\..\\evil.dll"] = "evil";
  TFakeLoader& loader = NewProcess();
  EXPECT_THROW(loader.FetchFile("mod.dll"), Exception);
  EXPECT_THROW(loader.FetchFile("../x.dll"), Exception);
  EXPECT_THROW(loader.FetchFile("/etc/x.dll"), Exception);
  EXPECT_FALSE(FileExists(base_.Path() + "/../evil.dll"));
}

}  // namespace
}  // namespace kuv
