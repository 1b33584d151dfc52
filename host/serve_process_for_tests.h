#pragma once
// Tests only: a program run through the shell as a child process, and
// `kuvhost serve` as one, stopped by SIGTERM, over a security store with the
// test users ana and admin; the test process's client logs in as ana.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <cstdlib>

#include "host/test_logins_for_tests.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"

extern char** environ;

namespace kuv {

class TTestProcess {
 public:
  explicit TTestProcess(const std::string& command) {
    std::string exec = "exec " + command;
    const char* argv[] = {"/bin/sh", "-c", exec.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = 0;
  }
  ~TTestProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TTestProcess(const TTestProcess&) = delete;
  TTestProcess& operator=(const TTestProcess&) = delete;

  // The process's id (the program's own: the shell execs it); 0 once reaped.
  pid_t Pid() const { return pid_; }
  // Whether the process has ended (then it is reaped); one thread at a time.
  bool Ended() {
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
    return pid_ <= 0;
  }
  // How a process that Ended() ended. A served host's crash may leave no
  // sanitizer report (the embedded database engine sets SIGSEGV back to its
  // default after its own handler): then only the signal tells of it, and
  // tells it from a kill from outside (the out-of-memory killer's, 9).
  std::string Ending() const {
    if (pid_ > 0 || status_ == -1) return "not ended";
    return WIFSIGNALED(status_) ? "signal " + std::to_string(WTERMSIG(status_))
                                : "exit status " + std::to_string(WEXITSTATUS(status_));
  }
  // Sends the signal and answers the exit status (-1 when it did not exit).
  // A process still running after the grace time is killed, so a server that
  // ignores the signal cannot hold the test until its time-out.
  int Stop(int signal, std::chrono::seconds grace = std::chrono::seconds(60)) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Wait() {
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;  // of the wait that reaped it in Ended()
};

// The test users in the security store of the program folder, over the
// root key kept for tests, once per folder; kuvhost: the command (the
// program, maybe options).
inline void AddTestUsersByCommand(const std::string& kuvhost, const std::string& folder) {
  if (FileExists(folder + "/kuvroot.key")) return;  // a serve process of this folder made them
  const std::string program = kuvhost.substr(0, kuvhost.find(' '));
  const std::string programs = program.substr(0, program.rfind('/'));
  ForceDirectories(folder + "/schema");
  // The security table and the transactions that keep it.
  for (const char* file : {"/schema/kuvsys_seguranca.sql", "/quillomar.kuv"})
    if (!FileExists(folder + file)) WriteFileAtomic(folder + file, ReadFileBytes(programs + file));
  WriteFileAtomic(folder + "/kuvroot.key", ReadFileBytes(test::TestKeysFolder() + "/root.key"), 0600);
  for (const test::TTestUser& user : test::kTestUsers) {
    if (user.Name == "bia") continue;  // the stores of the tests hold ana and admin
    WriteFileAtomic(folder + "/senha", user.Password + "\n", 0600);
    std::string add = "env KUV_PROGRAM_PATH=" + folder + "/kuvhost " + kuvhost + " user add " + user.Name +
                      " --group " + user.Group + " <" + folder + "/senha >/dev/null";
    if (std::system(add.c_str()) != 0) throw Exception("Could not add the test user " + user.Name);
  }
}

// Whether a serve process gets the test users (a kuvhost without logins, of
// an earlier build, gets none).
enum class TServeUsers { Test, None };

class TServeProcess {
 public:
  // Serves with folder + "/kuvhost" as its program path; its output goes
  // to folder/name.out and .err.
  TServeProcess(const std::string& kuvhost, const std::string& folder, const std::string& name = "serve",
                TServeUsers users = TServeUsers::Test)
      : out_(folder + "/" + name + ".out"),
        err_(folder + "/" + name + ".err"),
        process_(Command(kuvhost, folder, name, users)) {}
  // The address it prints once it listens; empty when it never does (at
  // once when it ended before).
  std::string Address() {
    const std::string prefix = "kuvhost: serving on ";
    for (int i = 0; i < 600 && !process_.Ended(); ++i) {
      std::string out = FileExists(out_) ? ReadFileBytes(out_) : "";
      if (size_t at = out.find(prefix), end = out.find('\n', at); at != std::string::npos && end != std::string::npos)
        return out.substr(at + prefix.size(), end - at - prefix.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
  int Stop() { return process_.Stop(SIGTERM); }
  bool Ended() { return process_.Ended(); }
  pid_t Pid() const { return process_.Pid(); }
  // All it wrote to its output and its errors (a sanitizer's report whole),
  // for a failure's message: its folder may be gone when the run is read.
  std::string Output() const {
    std::string output = "--- kuvhost: " + process_.Ending() + "\n";
    for (const std::string& file : {out_, err_})
      output += "--- " + file + (FileExists(file) ? ":\n" + ReadFileBytes(file) : " (none)") + "\n";
    return output;
  }

 private:
  static std::string Command(const std::string& kuvhost, const std::string& folder, const std::string& name,
                             TServeUsers users) {
    if (users == TServeUsers::Test) {
      AddTestUsersByCommand(kuvhost, folder);
      test::LogClientInAs(test::kTestUsers[0]);
    }
    const std::string out = folder + "/" + name;
    // Served as an operator serves it: without the font rules a test that
    // draws pictures pins for itself.
    return "env -u FONTCONFIG_FILE KUV_PROGRAM_PATH=" + folder + "/kuvhost " + kuvhost + " serve >" + out + ".out 2>" + out + ".err";
  }

  std::string out_;
  std::string err_;
  TTestProcess process_;
};

}  // namespace kuv
