#pragma once
// Tests only: a `kuvhost serve` of the rights tests, one per test suite: its
// folder holds 20 sample sales, any free port, a client timeout of a minute,
// and the interface libraries, schema files and object files copied from
// beside kuvhost; it serves with the system and reports libraries, and ana
// and admin are logged in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "tests/e2e/session_calls_for_tests.h"

namespace kuv::test {

inline void CopyFiles(const std::string& from, const std::string& to, const char* mask) {
  ForceDirectories(to);
  for (const std::string& file : ListFiles(from, mask)) WriteFileAtomic(to + "/" + file, ReadFileBytes(from + "/" + file));
}

class TServedRightsTest : public ::testing::Test {
 protected:
  // The kuvhost command line the suite serves with.
  static std::string Kuvhost() {
    return std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH;
  }
  // The folder, made and filled; addUsers runs on it before the host serves.
  static void Serve(const std::function<void(const std::string& folder)>& addUsers = {}) {
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    folder_ = new ScratchFolder;
    const std::string folder = folder_->Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=20\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
    CopyFiles(programs, folder, "*.kuv");
    CopyFiles(programs + "schema", folder + "/schema", "*.sql");
    CopyFiles(programs + "mdmeta", folder + "/mdmeta", "*");
    if (addUsers) addUsers(folder);
    serve_ = new TServeProcess(Kuvhost(), folder);
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << ReadFileBytes(folder + "/serve.err");
    ana_ = LoginAt(address_, "ana", kTestUsers[0].Password);
    admin_ = LoginAt(address_, "admin", kTestUsers[2].Password);
  }
  static void TearDownTestSuite() {
    delete serve_;
    delete folder_;
  }
  // The rows of a script admin runs on the business database.
  static std::string Script(const std::string& script) {
    return RowsIn(address_, admin_, "kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"},
                  {Variant("QUILLOMAR"), Variant(script)});
  }

  static inline ScratchFolder* folder_ = nullptr;
  static inline TServeProcess* serve_ = nullptr;
  static inline std::string address_, ana_, admin_;
};

}  // namespace kuv::test
