#pragma once
// Tests only: a mail sink speaking enough SMTP to record what a client
// delivers: the envelope (MAIL FROM, RCPT TO), the message text
// (dot-unstuffed, CR LF kept) and whether it came over TLS. With a
// certificate the sink offers STARTTLS (OpenSSL); without one it refuses
// STARTTLS. The recipients named in Refused are answered 550, as a server
// answers a mailbox it does not have; a message to one named in
// RefusedAfterData is answered 451 at the end of its data, and not kept. At
// the RCPT of one named in Held the sink stops answering (the client hangs
// there) until it stops: a test kills the client meanwhile. One connection at a time on a thread
// of its own; every other command gets a positive answer. Stops with the
// object.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kuv {

struct TSmtpDelivery {
  std::string From;
  std::vector<std::string> To;
  std::string Message;
  bool Tls = false;
};

struct TSmtpSinkOptions {
  std::string Address = "127.0.0.1";  // an IPv4 address of this machine
  std::string Certificate, Key;       // PEM; empty: no STARTTLS
  std::set<std::string> Refused;      // recipients answered 550
  std::set<std::string> RefusedAfterData;  // messages to them answered 451 after the data
  std::set<std::string> Held;         // recipients never answered
};

class TSmtpSink {
 public:
  explicit TSmtpSink(const TSmtpSinkOptions& options = {});
  ~TSmtpSink();
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

  int Port() const { return port_; }
  std::vector<TSmtpDelivery> Deliveries();
  // The verbs of every command received, in order ("EHLO", "STARTTLS", ...).
  std::vector<std::string> Commands();
  // Waits until a client reached a held recipient; false when time ran out.
  bool WaitHeld(std::chrono::milliseconds limit);

 private:
  class TConnection;
  struct TTlsContext;

  void Serve();
  void Session(TConnection& connection);

  std::unique_ptr<TTlsContext> tls_;
  const TSmtpSinkOptions options_;
  bool held_ = false;
  std::condition_variable held_changed_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<TSmtpDelivery> deliveries_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace kuv
