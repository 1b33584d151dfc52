/*
 * Runs queued tasks on one thread, with lock_ guarding the queue and flags and changed_ signalling
 * both directions. A failure stays recorded, so later calls to Add and Wait raise it too.
 */
#include "reports/rendering/pdf/pdf_write_behind.h"

namespace kuv {

TWriteBehind::TWriteBehind() : thread_([this] { Run(); }) {}

TWriteBehind::~TWriteBehind() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    tasks_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void TWriteBehind::RaiseFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void TWriteBehind::Add(std::function<void()> task) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return failure_ || tasks_.size() < kPending; });
  RaiseFailure();
  tasks_.push_back(std::move(task));
  hold.unlock();
  changed_.notify_all();
}

void TWriteBehind::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  // An empty queue is not enough: the last task may have been taken and still be running.
  changed_.wait(hold, [this] { return failure_ || (tasks_.empty() && !running_); });
  RaiseFailure();
}

void TWriteBehind::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stopping_ || !tasks_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    // The lock is released while the task runs, so that Add can queue more meanwhile.
    hold.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    hold.lock();
    running_ = false;
    if (failure) {
      failure_ = failure;
      tasks_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace kuv
