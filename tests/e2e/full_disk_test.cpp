// kuvhost on a full data disk: a small filesystem mounted from a file holds
// the whole installation (database, logs, cache). The engine's lock files
// stay off it, writes are refused with one clear text while reads go on, the
// engine's own failure reaches ordinary callers without the database's path,
// and neither a call nor a server's start dies of it.
#include <sys/statvfs.h>
#include <unistd.h>

#include "host/datasource/disk_room.h"
#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/runtime_folder.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

class FullDisk : public KuvHost {
 protected:
  std::string NewProgramFolder() override {
    const std::string scratch = NewScratchFolder();
    if (geteuid() != 0) {
      skip_ = "mounting a filesystem from a file needs root";
      return scratch;
    }
    mount_ = scratch + "/disco";
    const std::string image = scratch + "/disco.img";
    const std::string command = "truncate -s 48M " + image + " && mkfs.ext4 -q -m 0 -F " + image + " && mkdir " + mount_ +
                                " && mount -o loop " + image + " " + mount_ + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      skip_ = "mount -o loop is not possible here";
      return scratch;
    }
    return mount_;
  }
  void SetUp() override {
    KuvHost::SetUp();
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    InstallSchema();  // an installation as the operator has it: serve needs it
  }
  void TearDown() override {
    if (!mount_.empty()) (void)std::system(("umount " + mount_).c_str());
    KuvHost::TearDown();
  }

  void Settings(const std::string& options) {
    std::filesystem::remove(Filler());
    // A served host takes a free port of its own.
    WriteFileAtomic(folder_ + "/kuvserver.ini",
                    "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n" + options + "[SERVER]\r\nPORT=0\r\n");
  }
  // Takes the disk's free room down to about `leave` bytes.
  void Fill(int64_t leave) {
    struct statvfs disk {};
    ASSERT_EQ(statvfs(folder_.c_str(), &disk), 0);
    // Less a little for the filler's own extent blocks.
    const int64_t room = static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) - leave - (256 << 10);
    if (room > 0) {
      ASSERT_EQ(std::system(("fallocate -l " + std::to_string(room) + " " + Filler()).c_str()), 0);
    }
    if (leave == 0) (void)std::system(("cat /dev/zero >>" + Filler() + " 2>/dev/null").c_str());
  }
  std::string Filler() const { return folder_ + "/enchimento"; }
  // Off the full disk.
  std::string OutputFolder() const override { return scratch_; }

  static inline const std::string kRead = "script QUILLOMAR \"select NOME from CLIENTE where CLIENTE = 1\"";
  const std::string kDiskFull = Cp1252ToUtf8(std::string(kDiskFullText)) + "\n";
  std::string skip_, mount_;
};

TEST_F(FullDisk, WritesAreRefusedWithOneTextWhileReadsGoOnAndNothingDies) {
  Settings("MIN_FREE_MB=8\r\n");
  const HostRun first = Host(kRead);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_FALSE(DirectoryExists(folder_ + "/firebird/lock"));
  EXPECT_TRUE(DirectoryExists(RuntimeFolderOf(folder_) + "firebird")) << "the engine's lock files are in memory";

  // Below the reserve: the write is refused before the engine is asked.
  Fill(4 << 20);
  HostRun r = Host("script QUILLOMAR \"update CLIENTE set CIDADE = 'Nova' where CLIENTE = 1\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kDiskFull);
  r = Host(kRead);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, first.out);

  // No reserve kept and the disk full to the last block: the engine's own
  // failure, read by an ordinary caller without the database's path.
  Settings("MIN_FREE_MB=0\r\n");
  Fill(0);
  r = Host(
      "script QUILLOMAR \"insert into CLIENTE (CLIENTE, NOME) select first 60000 100000 + row_number() over (), "
      "'Cliente de teste com nome comprido' from VENDA a cross join VENDA b\"");
  EXPECT_EQ(r.code, 1) << "a signal ends a run with -1";
  EXPECT_EQ(r.err, kDiskFull);
  r = Host(kRead);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, first.out);

  // A server that cannot make its user store on the full disk says why it
  // did not start.
  r = Host("serve");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

// A served kuvhost whose data disk fills while it runs: logins and reads go
// on, writes are answered with the one text, and the server stops cleanly.
TEST_F(FullDisk, AServerOnAFullDiskLetsInAndAnswersReadsAndRefusesWrites) {
  Settings("MIN_FREE_MB=8\r\n");
  TServeProcess serve(KUVHOST_PATH, folder_);
  const std::string address = serve.Address();
  ASSERT_NE(address, "") << ReadFileBytes(folder_ + "/serve.err");
  const auto name = [&] {
    return KuvCall("quillomar.clientes.Le", std::vector<std::string>{"CLIENTE"}, std::vector<Variant>{Variant(1)},
                   address)
        ->GetValue("NOME")
        .ToString();
  };
  const std::string before = name();
  Fill(4 << 20);
  test::LogClientInAs(test::kTestUsers[2]);  // a login on the full disk
  EXPECT_EQ(name(), before);
  const std::vector<std::string> fields = {"CLIENTE", "NOME", "CIDADE", "UF"};
  const std::vector<Variant> values = {Variant(9001), Variant("Nova"), Variant("Santos"), Variant("SP")};
  try {
    KuvCall("quillomar.clientes.Insere", fields, values, address);
    ADD_FAILURE() << "a write on the full disk";
  } catch (const std::exception& e) {
    EXPECT_EQ(e.what(), std::string(kDiskFullText));
  }
  EXPECT_EQ(name(), before);
  EXPECT_EQ(serve.Stop(), 0);
}

}  // namespace
}  // namespace kuv
