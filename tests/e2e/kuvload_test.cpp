// The module update loader end to end: `kuvload` in a client folder against
// `kuvhost serve` in a server folder over loopback, with the time zone fixed.
// What the server answered is read from its "KVFT" log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

#include "host/serve_process_for_tests.h"
#include "platform/config/ini_file.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/crc32.h"
#include "server/common/loader/delta_file.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/loader/zip_for_tests.h"

using namespace kuv;

namespace {

// Runs the loader and the server as separate processes and judges them by exit code, by the files
// left in the client folder and by the server's log. SetUp starts a server on its own folder and
// points the client folder at the address it reports. Publish and Describe then place files and
// descriptors on the server side, and Load runs the loader to its end. The shared version_ is set
// by SetVersion and stamped by Publish into the descriptors. Requests returns the log since the
// server started, so tests compare it before and after a run.
constexpr const char* kTimeZone = "America/Sao_Paulo";
// Packed DOS date and time, the form FileDosDateTime gives back. Minutes start at bit 5, so adding
// 1 << 5 makes a file one minute newer.
constexpr uint32_t kAge = 1484750848;

struct TLoadRun {
  int Code = -1;
  std::string Out;
};

class KuvLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // This process reads the local ages the loader writes in that zone.
    setenv("TZ", kTimeZone, 1);
    // setenv changes only the environment; tzset makes this process's local time functions take up
    // the zone. LoadCommand hands the child the same one.
    tzset();
    ASSERT_TRUE(ForceDirectories(server_ / "files/apps"));
    // PORT=0 leaves the choice of port to the system, so the client's settings can be written only
    // after the running server has told its address.
    WriteFileAtomic(server_ / "kuvserver.ini", "[SERVER]\r\nPORT=0\r\nLIBRARIES=quillomar\r\n");
    serve_ = std::make_unique<TServeProcess>(KUVHOST_PATH, server_.Path());
    std::string address = serve_->Address();
    ASSERT_NE(address, "") << ReadFileBytes(server_ / "serve.err");
    WriteFileAtomic(client_ / "kuvclient.ini", "[CLIENT]\r\nFORCEADDRESS=" + address + "\r\n");
    SetVersion("1");
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the server may not have been
    // created.
    if (serve_) serve_->Stop();
  }

  // Puts server and client on the same version at once, because the client gets its own copy of
  // _version.ini. A test in which the client must fetch a new version has to write the server's
  // files itself.
  void SetVersion(const std::string& version) {
    WriteFileAtomic(server_ / "files/apps/_version.ini", "[Attributes]\r\nGlobalVersion=" + version + "\r\n");
    Describe("_version.ini", ReadFileBytes(server_ / "files/apps/_version.ini"), version);
    WriteFileAtomic(client_ / "_version.ini", ReadFileBytes(server_ / "files/apps/_version.ini"));
    version_ = version;
  }
  // The published file and its descriptor, as the update-pack builder writes them.
  void Publish(const std::string& name, const std::string& bytes, const std::string& more = {},
               uint32_t age = kAge) {
    WriteFileAtomic(server_ / ("files/apps/" + name), bytes);
    Describe(name, bytes, version_, more, age);
  }
  // Writes only the descriptor, so it can also describe a file that was not published. The text in
  // more follows the [Attributes] keys directly: a bare IsPack=1 lands in that section, while
  // other entries must bring their own header. The checksum is written as a signed number, so a
  // CRC of 0xFFFFFFFF becomes -1.
  void Describe(const std::string& name, const std::string& bytes, const std::string& version,
                const std::string& more = {}, uint32_t age = kAge) {
    WriteFileAtomic(server_ / ("files/apps/" + name + ".upd"),
                    "[Attributes]\r\nGlobalVersion=" + version + "\r\nCheckSum=" +
                        std::to_string(static_cast<int32_t>(CRC32String(bytes))) + "\r\nAge=" + std::to_string(age) +
                        "\r\n" + more);
  }

  // The binary lies elsewhere, but KUV_PROGRAM_PATH places the program in the client folder. The
  // shell splits names at blanks, so one string can carry several files or an option with its
  // value. The paths are not quoted and must hold no blanks.
  std::string LoadCommand(const std::string& names) {
    return std::string("env TZ=") + kTimeZone + " KUV_PROGRAM_PATH=" + client_.Path() + "/kuvload " + KUVLOAD_PATH +
           " " + names + " >" + client_.Path() + "/load.out 2>" + client_.Path() + "/load.err";
  }
  TLoadRun Load(const std::string& names) {
    TTestProcess run(LoadCommand(names));
    TLoadRun result;
    result.Code = run.Wait();
    result.Out = ReadFileBytes(client_ / "load.out");
    return result;
  }
  std::string LoadErrors() { return ReadFileBytes(client_ / "load.err"); }
  // The server's "KVFT" log lines so far.
  std::string Requests() {
    std::string log;
    for (const std::string& file : ListFiles(server_ / "trace", "*KVFT_*.txt"))
      log += ReadFileBytes(server_ / ("trace/" + file));
    return log;
  }
  // The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
  // twice in "aaa".
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  std::string Local(const std::string& name) { return ReadFileBytes(client_ / name); }

  ScratchFolder server_, client_;
  std::unique_ptr<TServeProcess> serve_;
  std::string version_;
};

// The same size and seed give the same bytes on each run, since the standard fixes the output of
// mt19937. The cast keeps the low 8 bits of each number.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST_F(KuvLoad, NewFilesArriveDependenciesFirstAndASecondRunFetchesNothing) {
  Publish("dep.dll", "dependency");
  Publish("mod.dll", "module", "[hard_dependencies]\r\ndep.dll=\r\n");
  TLoadRun first = Load("mod.dll");
  ASSERT_EQ(first.Code, 0) << LoadErrors();
  // Only the requested module is printed; its dependency arrives without a line of its own.
  EXPECT_EQ(first.Out, client_ / "mod.dll" + "\n");
  EXPECT_EQ(Local("mod.dll"), "module");
  EXPECT_EQ(Local("dep.dll"), "dependency");
  EXPECT_EQ(FileDosDateTime(client_ / "mod.dll"), kAge);
  std::string log = Requests();
  // The blank and offset after a name keep "mod.dll 0" from matching a request for mod.dll.upd.
  size_t batch = log.find("4 apps\\dep.dll.upd 0"), dependency = log.find("2 apps\\dep.dll 0"),
         module = log.find("2 apps\\mod.dll 0");
  ASSERT_NE(batch, std::string::npos) << log;
  EXPECT_LT(batch, dependency);
  EXPECT_LT(dependency, module);

  ASSERT_EQ(Load("mod.dll").Code, 0) << LoadErrors();
  EXPECT_EQ(Requests(), log);  // the cached descriptors hold for version 1
}

TEST_F(KuvLoad, AChangedFileComesAsItsDeltaAndTheVersionTakesEffectInTheNextProcess) {
  std::string old = RandomBytes(300000, 1), now = old;
  now.replace(1000, 4, "NOVO");
  Publish("mod.dll", old);
  ASSERT_EQ(Load("mod.dll").Code, 0) << LoadErrors();

  TMemoryStream newStream(now), oldStream(old), delta;
  WriteDeltaFileHeader(delta, CRC32String(old), CRC32String(now));
  MakeStreamDiff(newStream, oldStream, delta, {}, 10);
  WriteFileAtomic(server_ / "files/apps/mod.diff", delta.ToString());
  // SetVersion would also copy the file into the client folder and put the client on version 2
  // before it had fetched anything.
  WriteFileAtomic(server_ / "files/apps/_version.ini", "[Attributes]\r\nGlobalVersion=2\r\n");
  Describe("_version.ini", ReadFileBytes(server_ / "files/apps/_version.ini"), "1");
  // Publish stamps version_ into the descriptor, so it has to change first.
  version_ = "2";
  // The delta is listed under the checksum of the file it starts from, in the same signed form as
  // CheckSum.
  Publish("mod.dll", now,
          "[Diff_Files]\r\n" + std::to_string(static_cast<int32_t>(CRC32String(old))) + "=mod.diff\r\n",
          kAge + (1 << 5));  // a minute later
  std::string before = Requests();

  // The new version arrives like any file, and counts from the next process on.
  ASSERT_EQ(Load("_version.ini mod.dll").Code, 0) << LoadErrors();
  EXPECT_TRUE(Local("mod.dll") == old);
  ASSERT_EQ(Load("mod.dll").Code, 0) << LoadErrors();
  EXPECT_TRUE(Local("mod.dll") == now);
  std::string after = Requests().substr(before.size());
  EXPECT_NE(after.find("2 apps\\mod.diff 0"), std::string::npos) << after;
  EXPECT_EQ(after.find("2 apps\\mod.dll 0"), std::string::npos) << after;
}

TEST_F(KuvLoad, AKilledDownloadResumesAtTheReceivedOffset) {
  std::string big = RandomBytes(50 << 20, 2);
  Publish("big.dll", big);
  {
    TTestProcess run(LoadCommand("big.dll"));
    int64_t size = 0;
    // Polls until 4 MiB of the 50 MiB have arrived; 20000 waits of 500 microseconds bound the loop
    // at ten seconds or a little more.
    for (int i = 0; i < 20000 && size < (4 << 20); ++i) {
      size = std::max<int64_t>(FileSize(client_ / "big.dll.~tmp"), 0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // SIGKILL cannot be caught, so the loader gets no chance to tidy up its partial file.
    run.Stop(SIGKILL);
  }
  int64_t kept = FileSize(client_ / "big.dll.~tmp");
  // The partial file carries 12 bytes besides the content, so only a larger one has something to
  // resume from.
  ASSERT_GT(kept, 12) << "the download ended before it was killed";
  ASSERT_FALSE(FileExists(client_ / "big.dll"));

  ASSERT_EQ(Load("big.dll").Code, 0) << LoadErrors();
  EXPECT_TRUE(Local("big.dll") == big);
  EXPECT_FALSE(FileExists(client_ / "big.dll.~tmp"));
  // The second request starts after the content already held: a partial file of 4194316 bytes
  // gives offset 4194304.
  EXPECT_NE(Requests().find("2 apps\\big.dll " + std::to_string(kept - 12) + " "), std::string::npos) << Requests();
}

TEST_F(KuvLoad, TwoRunsOnOneFileGiveOneDownloadAndAWholeFile) {
  std::string bytes = RandomBytes(8 << 20, 3);
  Publish("two.dll", bytes);
  {
    TTestProcess a(LoadCommand("two.dll")), b(LoadCommand("two.dll"));
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
  }
  EXPECT_TRUE(Local("two.dll") == bytes);
  // No offset is given after the name, so a second transfer that began midway would be counted
  // too.
  EXPECT_EQ(Occurrences(Requests(), "2 apps\\two.dll "), 1u) << Requests();
}

TEST_F(KuvLoad, PacksExtractOrWriteNothingAndMissingFilesGiveEmptyPaths) {
  ScratchFolder work;
  ASSERT_TRUE(WriteZipForTests(work / "good.zip", {{"pasta/a.txt", "alpha"}}));
  Publish("good.zip", ReadFileBytes(work / "good.zip"), "IsPack=1\r\n");
  // A path leading upwards, an absolute path and a link out of the folder. Each follows a harmless
  // entry in its pack, which shows that a refused pack writes nothing at all.
  const TZipEntryForTests bad[] = {{"../x", "evil"}, {"/etc/x", "evil"}, {"link", "/etc", true}};
  std::string names = "good.zip";
  for (size_t i = 0; i < std::size(bad); ++i) {
    std::string zip = "bad" + std::to_string(i) + ".zip";
    ASSERT_TRUE(WriteZipForTests(work / zip, {{"b" + std::to_string(i) + ".txt", "beta"}, bad[i]}));
    Publish(zip, ReadFileBytes(work / zip), "IsPack=1\r\n");
    names += " " + zip;
  }
  // Described as not existing and never published, while absent.dll has no descriptor either.
  Describe("gone.dll", "", version_, "Exists=0\r\n");
  TLoadRun run = Load(names + " gone.dll absent.dll");
  ASSERT_EQ(run.Code, 0) << LoadErrors();
  EXPECT_TRUE(run.Out.ends_with("\n\n\n")) << run.Out;  // gone.dll and absent.dll have no path
  EXPECT_EQ(Local("pasta/a.txt"), "alpha");
  for (size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_FALSE(FileExists(client_ / ("b" + std::to_string(i) + ".txt")));
    TMemIniFile cached(client_ / ("_updcache/bad" + std::to_string(i) + ".zip.upd"));
    // A refused pack does not fail the run; the reason, with the name of the offending entry, is
    // left in the client's cached descriptor.
    EXPECT_EQ(cached.ReadString("Attributes", "MsgUnzipPack", ""),
              std::string("Caminho inválido no pacote: "_w) + bad[i].Name);
  }
  EXPECT_FALSE(FileExists("/etc/x"));
  EXPECT_FALSE(FileExists(client_.Path() + "/../x"));
}

TEST_F(KuvLoad, AnExtensionLibraryIsFetchedWhenOpenedAndTheListComesFromTheCache) {
  Publish("quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
  WriteFileAtomic(server_ / "ext.txt",
                  "interface ext.Extra\n  kind list\n  link 2 \"quillomar.clientes.Lista\"\n"
                  "  field EXTRA_CAMPO A 10\nend\n");
  std::string build = std::string(KUVINTF_PATH) + " build -o '" + (server_ / "ext.kuv") + "' '" + (server_ / "ext.txt") +
                      "' >/dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0);
  Publish("quillomar!ext.kuv", ReadFileBytes(server_ / "ext.kuv"));

  TLoadRun run = Load("--interface quillomar.clientes.Lista");
  ASSERT_EQ(run.Code, 0) << LoadErrors();
  EXPECT_NE(run.Out.find("EXTRA_CAMPO\n"), std::string::npos) << run.Out;
  // The command line did not name this file; its name fits the "*!*.kuv" list the loader asked
  // for.
  EXPECT_TRUE(FileExists(client_ / "quillomar!ext.kuv"));
  std::string log = Requests();
  EXPECT_EQ(Occurrences(log, "3 apps\\*!*.kuv "), 1u) << log;
  EXPECT_NE(log.find("2 apps\\quillomar!ext.kuv 0"), std::string::npos) << log;

  ASSERT_EQ(Load("--interface quillomar.clientes.Lista").Code, 0) << LoadErrors();
  EXPECT_EQ(Occurrences(Requests(), "3 apps\\*!*.kuv "), 1u);  // version 1 still holds
}

}  // namespace
