#include "server/common/log/log_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/os/threads.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/values/date_time.h"
#include "server/common/entry/server_context.h"
#include "server/common/log/log_class.h"

using namespace kuv;

namespace {

// The program lives in a folder of its own, so the trace folder is the test's.
const ScratchProgramFolder kProgram("broker.exe");
const std::string kProgramFolder = kProgram.Path() + "/";

// Run again as a child with KUV_LOG_AFTER_EXIT set, the program makes an
// object before its first log entry and ends: the object's destructor then
// writes after the log's own statics are gone, as a library's shutdown does
// when its host ends the library from a static object.
struct TWritesAfterTheLog {
  ~TWritesAfterTheLog() { LogWrite(0, "depois", "EXIT"); }
};
const bool kLogsAfterExit = [] {
  if (!std::getenv("KUV_LOG_AFTER_EXIT")) return false;
  static TWritesAfterTheLog writer;
  LogWrite(0, "antes", "EXIT");
  std::exit(0);
}();

class FakeContext : public TInterfacedObject, public IkuvServerContext {
 public:
  KUV_INTERFACED(FakeContext, IkuvServerContext)
  std::string MethodName() override { return method; }
  std::string UserName() override { return user; }
  void Execute(const std::string&, const std::string&, IStream*, IntfPtr<IStream>&, uint8_t&) override {}
  int32_t LinePrefix() override { return prefix; }
  int32_t LogLevel() override { return level; }
  int32_t LogMode() override { return mode; }
  std::string method = "reports.process", user = "maria";
  int32_t prefix = 0, level = 0, mode = 0;
};

thread_local IntfPtr<FakeContext> tContext;

std::string Today(const char* fmt) { return FormatDateTime(fmt, Now()); }

std::string ReadLog(const std::string& name) {
  std::string path = TraceFolder() + name;
  return FileExists(path) ? ReadFileBytes(path) : std::string();
}

std::string PlainFile(const std::string& log) { return "broker" + log + "_" + Today("yymmdd_hh") + ".txt"; }

}  // namespace

// The host program exports the bridge routine; the log finds it among the program's exports.
extern "C" __attribute__((visibility("default"))) void GetContext(IkuvServerContext** ctx) {
  *ctx = tContext.get();
  if (*ctx) (*ctx)->AddRef();
}

TEST(LogFiles, TraceFolderIsBesideTheProgram) { EXPECT_EQ(TraceFolder(), kProgramFolder + "trace/"); }

TEST(LogFiles, WritesTheLineFormatIntoTheHourlyFile) {
  LogWrite(0, "primeira linha", "FMT");
  LogWrite(1, "nivel alto", "FMT");  // above the process-wide level 0 and no context
  std::string text = ReadLog(PlainFile("FMT"));
  std::regex line(std::to_string(getpid()) + "-" + std::to_string(GetCurrentThreadId()) +
                  R"( \d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d primeira linha\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  struct stat st;
  ASSERT_EQ(stat((TraceFolder() + PlainFile("FMT")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(LogFiles, EmptyTextOpensTheFileButWritesNothing) {
  LogWrite(0, "", "EMPTY");
  EXPECT_TRUE(FileExists(TraceFolder() + PlainFile("EMPTY")));
  EXPECT_EQ(ReadLog(PlainFile("EMPTY")), "");
}

TEST(LogFiles, RequestContextSetsLevelPrefixAndPerUserFile) {
  tContext = new FakeContext;
  tContext->prefix = 12;
  tContext->level = 5;
  tContext->mode = 2;
  LogWrite(5, "do contexto", "CTX");
  LogWrite(6, "acima do contexto", "CTX");
  LogWrite(0, "sem nome", "");
  tContext->user = "../../x";  // a user name never moves a log out of the trace folder
  LogWrite(0, "fora?", "");
  tContext->mode = 1;
  LogWrite(0, "por metodo", "");
  tContext.reset();

  std::string ctx = ReadLog(PlainFile("CTX"));
  EXPECT_EQ(ctx.rfind("12-" + std::to_string(getpid()) + "-", 0), 0u) << ctx;
  EXPECT_NE(ctx.find("do contexto\r\n"), std::string::npos);
  EXPECT_EQ(ctx.find("acima"), std::string::npos);
  EXPECT_NE(ReadLog("@U_maria_" + Today("yymmdd") + ".txt").find("sem nome"), std::string::npos);
  EXPECT_NE(ReadLog("@U_x_" + Today("yymmdd") + ".txt").find("fora?"), std::string::npos);
  EXPECT_FALSE(FileExists(kProgramFolder + "@U_x_" + Today("yymmdd") + ".txt"));
  EXPECT_NE(ReadLog("@M_reports.process_" + Today("yymmdd") + ".txt").find("por metodo"), std::string::npos);
}

TEST(LogFiles, SafeLogNameStripsSeparatorsAndParentSteps) {
  EXPECT_EQ(SafeLogName("../x"), "x");
  EXPECT_EQ(SafeLogName("..\\..\\etc/passwd"), "etcpasswd");
  EXPECT_EQ(SafeLogName("a....b"), "ab");
  EXPECT_EQ(SafeLogName("LOG"), "LOG");
}

TEST(LogFiles, TwoProcessesLeaveOnlyWholeLines) {
  const int kLines = 400;
  std::string payload(300, 'z');
  pid_t kids[2];
  for (pid_t& kid : kids) {
    kid = fork();
    if (kid == 0) {
      for (int i = 0; i < kLines; ++i) LogWrite(0, "linha " + std::to_string(i) + " " + payload, "MULTI");
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string text = ReadLog(PlainFile("MULTI"));
  std::regex line(R"(\d+-\d+ \d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d linha \d+ z{300})");
  size_t start = 0, count = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(std::regex_match(text.substr(start, end - start), line));
    start = end + 2;
    ++count;
  }
  EXPECT_EQ(count, 2u * kLines);
}

TEST(LogFiles, OversizedFileIsCopiedToBigAndEmptied) {
  std::string name = PlainFile("ROT");
  LogWrite(0, std::string(200, 'a'), "ROT");
  EXPECT_FALSE(FileExists(TraceFolder() + name.substr(0, name.size() - 4) + "_BIG.txt"));  // no maximum set
  SetLogSettings({0, 100, 10485760});
  LogWrite(0, "depois", "ROT");
  SetLogSettings({});
  std::string big = ReadLog(name.substr(0, name.size() - 4) + "_BIG.txt");
  EXPECT_NE(big.find(std::string(200, 'a')), std::string::npos);
  std::string now = ReadLog(name);
  EXPECT_EQ(now.find('a' + std::string(199, 'a')), std::string::npos);
  EXPECT_NE(now.find("depois"), std::string::npos);
}

TEST(LogFiles, PruningKeepsTheNewestFilesWithinTheLimit) {
  std::string folder = TraceFolder();
  for (const char* old : {"brokerPRUNE_200101_01.txt", "brokerPRUNE_200101_02.txt", "brokerPRUNE_200101_03.txt"})
    WriteFileAtomic(folder + old, std::string(400, 'o'), 0640);
  SetLogSettings({0, 500, 0});  // keep at most max(500, 0) bytes
  LogWrite(0, "nova", "PRUNE");  // opens this hour's file, then prunes
  SetLogSettings({});
  std::set<std::string> left;
  for (auto& n : ListFiles(folder, "brokerPRUNE_*.txt")) left.insert(n);
  // This hour's file and the newest old one fit in 500 bytes; the two older ones go.
  EXPECT_EQ(left, (std::set<std::string>{"brokerPRUNE_200101_03.txt", PlainFile("PRUNE")}));
}

TEST(LogFiles, TraceFolderIsClosedToOtherUsers) {
  struct stat st;
  ASSERT_EQ(stat(TraceFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 027, 0u);  // no one else may plant a file or a link in it
}

TEST(LogFiles, PlantedLinksAreNotFollowed) {
  std::string target = kProgramFolder + "alvo.txt";
  WriteFileAtomic(target, "intocado", 0640);
  std::string name = PlainFile("LINK");
  ASSERT_EQ(symlink(target.c_str(), (TraceFolder() + name).c_str()), 0);
  std::string big = PlainFile("LINKBIG");
  big = big.substr(0, big.size() - 4) + "_BIG.txt";
  ASSERT_EQ(symlink(target.c_str(), (TraceFolder() + big).c_str()), 0);

  LogWrite(0, "pela ligacao", "LINK");
  SetLogSettings({0, 10, 10485760});
  LogWrite(0, "grande o bastante para a copia", "LINKBIG");
  LogWrite(0, "e mais uma", "LINKBIG");
  SetLogSettings({});
  EXPECT_EQ(ReadFileBytes(target), "intocado");
  struct stat st;
  ASSERT_EQ(lstat((TraceFolder() + big).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));  // the copy replaced the link, not its target
}

TEST(LogFiles, NoLogGrowsPastItsMaximumWhateverItsMode) {
  const int64_t kMax = 300;
  struct Case {
    const char* logName;
    int32_t mode;
    std::string file;
  } cases[] = {
      {"LIMIT", 0, PlainFile("LIMIT")},
      {"", 1, "@M_limit.method_" + Today("yymmdd") + ".txt"},
      {"", 2, "@U_limituser_" + Today("yymmdd") + ".txt"},
  };
  for (const Case& c : cases) {
    tContext = new FakeContext;
    tContext->mode = c.mode;
    tContext->method = "limit.method";
    tContext->user = "limituser";
    SetLogSettings({0, kMax, 10485760});
    for (int i = 0; i < 10; ++i) {
      LogWrite(0, std::string(80, 'a' + i), c.logName);
      EXPECT_LE(FileSize(TraceFolder() + c.file), kMax) << c.file << " after line " << i;
    }
    SetLogSettings({});
    tContext.reset();
    // Two lines fit in a file: the copy holds the two before the last two.
    std::string big = ReadLog(c.file.substr(0, c.file.size() - 4) + "_BIG.txt");
    EXPECT_NE(big.find(std::string(80, 'a' + 7)), std::string::npos) << c.file;
    EXPECT_NE(ReadLog(c.file).find(std::string(80, 'a' + 9)), std::string::npos) << c.file;
  }
}

TEST(LogFiles, PruningTakesOnlyTheLogsOwnFiles) {
  std::string folder = TraceFolder();
  std::string day = Today("yymmdd");
  // Another log whose name starts with this one's, and the per-user log of a user of the same name.
  for (const char* other : {"brokerOWN_X_200101_01.txt", "@U_OWN_200101.txt"})
    WriteFileAtomic(folder + other, std::string(600, 'x'), 0640);
  WriteFileAtomic(folder + "@U_dono_200101.txt", std::string(400, 'o'), 0640);
  WriteFileAtomic(folder + "@U_dono_200102.txt", std::string(400, 'o'), 0640);
  SetLogSettings({0, 500, 0});
  LogWrite(0, "nova", "OWN");
  tContext = new FakeContext;
  tContext->mode = 2;
  tContext->user = "dono";
  LogWrite(0, "do dono", "");
  tContext.reset();
  SetLogSettings({});
  EXPECT_TRUE(FileExists(folder + "brokerOWN_X_200101_01.txt"));
  EXPECT_TRUE(FileExists(folder + "@U_OWN_200101.txt"));
  EXPECT_NE(ReadLog(PlainFile("OWN")).find("nova"), std::string::npos);
  // The per-user log keeps its newest old file within the limit and loses the older one.
  EXPECT_FALSE(FileExists(folder + "@U_dono_200101.txt"));
  EXPECT_TRUE(FileExists(folder + "@U_dono_200102.txt"));
  EXPECT_NE(ReadLog("@U_dono_" + day + ".txt").find("do dono"), std::string::npos);
}

TEST(LogFiles, AnEntryAfterTheLogEndedAtExitIsDroppedNotWrittenAnywhere) {
  ScratchFolder here;
  pid_t kid = fork();
  if (kid == 0) {
    if (chdir(here.Path().c_str()) != 0) _exit(3);
    setenv("KUV_LOG_AFTER_EXIT", "1", 1);
    execl("/proc/self/exe", "log_files_test", static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  waitpid(kid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::is_empty(here.Path()));
}
