#include "host/script/cancel_token.h"

#include <chrono>

#include "host/script/script_errors.h"

namespace kuv {

namespace {
// How often a cancel is repeated while the statement has not stopped.
constexpr std::chrono::milliseconds kCancelTokenRepeat{10};
}  // namespace

TCancelToken::~TCancelToken() {
  std::unique_lock guard(lock_);
  StopInterrupting(guard);
}

void TCancelToken::Cancel() {
  std::lock_guard guard(lock_);
  cancelled_ = true;
  if (statements_ > 0 && !interrupter_.joinable()) interrupter_ = std::thread([this] { Interrupt(); });
}

void TCancelToken::Interrupt() {
  std::unique_lock guard(lock_);
  while (statements_ > 0) {
    if (running_ != nullptr) running_->CancelOperation();
    changed_.wait_for(guard, kCancelTokenRepeat);
  }
}

// Called with the lock held once no statement runs; joins the interrupting
// thread outside the lock, which that thread needs to see the change.
void TCancelToken::StopInterrupting(std::unique_lock<std::mutex>& guard) {
  if (!interrupter_.joinable()) return;
  std::thread finished = std::move(interrupter_);
  changed_.notify_all();
  guard.unlock();
  finished.join();
}

TCancelToken::TBinding::TBinding(TCancelToken& token, TFirebirdConnection& connection) : token_(token) {
  std::lock_guard guard(token_.lock_);
  outer_ = token_.running_;
  token_.running_ = &connection;
}

TCancelToken::TBinding::~TBinding() {
  std::lock_guard guard(token_.lock_);
  token_.running_ = outer_;
}

TCancelToken::TStatement::TStatement(TCancelToken& token) : token_(token) {
  std::lock_guard guard(token_.lock_);
  if (token_.cancelled_) throw EScriptCancelled();
  ++token_.statements_;
}

TCancelToken::TStatement::~TStatement() {
  std::unique_lock guard(token_.lock_);
  if (--token_.statements_ == 0) token_.StopInterrupting(guard);
}

}  // namespace kuv
