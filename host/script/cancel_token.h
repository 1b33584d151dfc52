#pragma once
// Cancellation of a running call: the host sets it from any thread. The flag
// sticks: every statement start honours it, and while a statement runs the
// database operation of the bound connection is interrupted, again and again
// until the statement ends, because the engine drops an interrupt that lands
// before its operation has begun.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/datasource/firebird_connection.h"

namespace kuv {

class TCancelToken {
 public:
  TCancelToken() = default;
  ~TCancelToken();
  TCancelToken(const TCancelToken&) = delete;
  TCancelToken& operator=(const TCancelToken&) = delete;

  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }

  // While it lives, Cancel interrupts the operations of that connection;
  // bindings nest (a call inside a call) and restore the outer one.
  class TBinding {
   public:
    TBinding(TCancelToken& token, TFirebirdConnection& connection);
    ~TBinding();
    TBinding(const TBinding&) = delete;
    TBinding& operator=(const TBinding&) = delete;

   private:
    TCancelToken& token_;
    TFirebirdConnection* outer_;
  };

  // A running statement: raises EScriptCancelled when the call is already
  // cancelled; while it lives a cancel keeps interrupting the bound
  // connection. Statements nest (a loop's body inside the loop).
  class TStatement {
   public:
    explicit TStatement(TCancelToken& token);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

   private:
    TCancelToken& token_;
  };

 private:
  void Interrupt();  // the interrupting thread's loop
  void StopInterrupting(std::unique_lock<std::mutex>& guard);

  std::atomic<bool> cancelled_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  TFirebirdConnection* running_ = nullptr;
  int statements_ = 0;  // statements running (nested)
  std::thread interrupter_;
};

}  // namespace kuv
