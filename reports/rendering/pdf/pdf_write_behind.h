#pragma once
// TWriteBehind: tasks run one after another, in the order they were given,
// on a thread of their own, so that the file's bytes are deflated and
// written while the next page is drawn. At most kPending tasks wait: a
// caller faster than the writing waits for room, and the pages waiting
// stay few. The first task that raises stops the rest; its error is
// raised again to the caller by the next Add or by Wait.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace kuv {

class TWriteBehind {
 public:
  static constexpr size_t kPending = 8;

  TWriteBehind();
  // Drops the tasks not yet run.
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  void Add(std::function<void()> task);
  // Returns once every task given has run.
  void Wait();

 private:
  void Run();
  void RaiseFailure();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task taken and not yet done
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace kuv
