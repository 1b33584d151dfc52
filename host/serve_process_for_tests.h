#pragma once
// Tests only: a program run through the shell as a child process, and
// `kuvhost serve` as one, stopped by SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

  bool Running() const { return pid_ > 0; }
  // Sends the signal and answers the exit status (-1 when it did not exit).
  int Stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
  }
  int Wait() {
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
};

class TServeProcess {
 public:
  // Serves with folder + "/kuvhost" as its program path.
  TServeProcess(const std::string& kuvhost, const std::string& folder)
      : out_(folder + "/serve.out"),
        process_("env KUV_PROGRAM_PATH=" + folder + "/kuvhost " + kuvhost + " serve >" + out_ + " 2>" + folder +
                 "/serve.err") {}
  // The address it prints once it listens; empty when it never does.
  std::string Address() {
    const std::string prefix = "kuvhost: serving on ";
    for (int i = 0; i < 600 && process_.Running(); ++i) {
      std::string out = FileExists(out_) ? ReadFileBytes(out_) : "";
      if (size_t at = out.find(prefix), end = out.find('\n', at); at != std::string::npos && end != std::string::npos)
        return out.substr(at + prefix.size(), end - at - prefix.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
  int Stop() { return process_.Stop(SIGTERM); }

 private:
  std::string out_;
  TTestProcess process_;
};

}  // namespace kuv
