/*
 * Checks ReadPrivateFile against real files in a scratch folder. The fixture makes files with a
 * chosen mode and turns a raised exception into its message, so that a refusal can be compared as
 * text. One test covers the modes that read, one a table of refused files, and one a foreign
 * owner, which needs the right to change owners.
 */
#include "server/common/security/private_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

constexpr uid_t kNobody = 65534;

class PrivateFile : public ::testing::Test {
 protected:
  // A file holding "segredo" with that mode.
  std::string Secret(const std::string& name, mode_t mode) {
    folder_.Put(name, "segredo");
    // chmod sets the mode exactly, whereas a mode given at creation would be reduced by the umask.
    EXPECT_EQ(chmod((folder_ / name).c_str(), mode), 0);
    return folder_ / name;
  }
  // The path of name, which a call answering result made.
  std::string Made(const std::string& name, int result) {
    // The system call has already run as an argument; a failure here marks a broken setup and not
    // a wrong refusal.
    EXPECT_EQ(result, 0) << name;
    return folder_ / name;
  }
  // The message ReadPrivateFile raises for path; "" when it reads.
  static std::string Refusal(const std::string& path) {
    try {
      ReadPrivateFile(path, "Arquivo de teste");
    } catch (const Exception& e) {
      return e.Message();
    }
    // No expected message is empty, so a file that reads by mistake fails the comparison.
    return "";
  }
  ScratchFolder folder_;
};

TEST_F(PrivateFile, AFileReadableOnlyByItsOwnerReads) {
  for (mode_t mode : {0600, 0400, 0200 | 0400}) {
    EXPECT_EQ(ReadPrivateFile(Secret("chave", mode), "Arquivo de teste"), "segredo") << std::oct << mode;
  }
}

TEST_F(PrivateFile, EveryFileThatIsNotPrivateIsRefused) {
  const std::string refused(
      " deve ser um arquivo comum do usuário que roda o programa, privado ao dono: use o modo 0600"_w);
  struct Case {
    const char* what;
    std::function<std::string()> make;
    std::string message;  // what follows "Arquivo de teste <path>"
  };
  // The link's target, the directory and the FIFO give group and others nothing, so only their
  // type can cause the refusal. The lambdas put off making each file until the loop reaches its
  // case.
  const Case cases[] = {
      {"group-readable", [&] { return Secret("g", 0640); }, refused},
      {"group-writable", [&] { return Secret("gw", 0620); }, refused},
      {"others-readable", [&] { return Secret("o", 0604); }, refused},
      {"others-executable", [&] { return Secret("ox", 0601); }, refused},
      {"symbolic link to a private file",
       [&] { return Made("link", symlink(Secret("alvo", 0600).c_str(), (folder_ / "link").c_str())); }, refused},
      {"directory", [&] { return Made("pasta", mkdir((folder_ / "pasta").c_str(), 0700)); }, refused},
      {"FIFO", [&] { return Made("fila", mkfifo((folder_ / "fila").c_str(), 0600)); }, refused},
      {"missing", [&] { return folder_ / "nada"; }, std::string(" não encontrado"_w)},
  };
  for (const Case& c : cases) {
    // Made before the comparison because the expected message contains the path.
    const std::string path = c.make();
    EXPECT_EQ(Refusal(path), "Arquivo de teste " + path + c.message) << c.what;
  }
}

TEST_F(PrivateFile, AFileOfAnotherUserIsRefused) {
  const std::string path = Secret("alheio", 0600);
  // After a successful chown the mode is still 0600, which leaves the owner check as the only
  // reason to refuse.
  if (chown(path.c_str(), kNobody, kNobody) != 0) GTEST_SKIP() << "only root gives a file to another user";
  EXPECT_NE(Refusal(path).find("privado ao dono"), std::string::npos) << Refusal(path);
}

}  // namespace
}  // namespace kuv
