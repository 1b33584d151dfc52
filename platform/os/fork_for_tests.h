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
  // This process sends nothing more: a read at the other end sees the end
  // once the other process's sender is gone too.
  void CloseSending() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  char Receive() {
    char c = 0;
    return read(fds_[0], &c, 1) == 1 ? c : '\0';
  }

 private:
  int fds_[2];
};

// Runs body in a child process, which ends with body's result as exit status.
// A child forked while another thread held an allocator lock hangs at its
// first allocation, holding whatever machine-wide locks it took: the alarm
// ends it, so the test fails instead of stalling every process behind it.
inline pid_t ForkChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(120);
    _exit(body());
  }
  return pid;
}

inline int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs leave in a child process that is then killed (SIGKILL), with no
// chance to clean up what it made; answers the dead child's id. whileAlive
// runs in the parent between the two, while what the child made still has a
// live owner (another process's clean-up cannot take it away yet).
inline pid_t KilledChild(const std::function<void()>& leave, const std::function<void(pid_t)>& whileAlive = {}) {
  TestPipe made, kill;
  pid_t pid = ForkChild([&] {
    leave();
    made.Send('m');
    kill.Receive();
    raise(SIGKILL);
    return 0;
  });
  made.CloseSending();  // a child that dies early does not leave us waiting
  if (made.Receive() == 'm' && whileAlive) whileAlive(pid);
  kill.Send('k');
  WaitChild(pid);
  return pid;
}

}  // namespace kuv
