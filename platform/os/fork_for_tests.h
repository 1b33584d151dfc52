#pragma once
// Tests only: a child process running a routine, and a pipe to step two
// processes through a scenario one byte at a time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace kuv {

class TestPipe {
 public:
  TestPipe() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~TestPipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Send(char c) { (void)!write(fds_[1], &c, 1); }
  char Receive() {
    char c = 0;
    return read(fds_[0], &c, 1) == 1 ? c : '\0';
  }

 private:
  int fds_[2];
};

// Runs body in a child process, which ends with body's result as exit status.
inline pid_t ForkChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

inline int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs leave in a child process that is then killed (SIGKILL), with no
// chance to clean up what it made; answers the dead child's id.
inline pid_t KilledChild(const std::function<void()>& leave) {
  pid_t pid = ForkChild([&] {
    leave();
    raise(SIGKILL);
    return 0;
  });
  WaitChild(pid);
  return pid;
}

}  // namespace kuv
