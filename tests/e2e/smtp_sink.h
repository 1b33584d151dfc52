#pragma once
// Tests only: a mail sink speaking enough SMTP to record what a client
// delivers: the envelope (MAIL FROM, RCPT TO), the message text
// (dot-unstuffed, CR LF kept) and whether it came over TLS. With a
// certificate the sink offers STARTTLS (OpenSSL); without one it refuses
// STARTTLS. The recipients named in Refused are answered 550, as a server
// answers a mailbox it does not have. One connection at a time on a thread
// of its own; every other command gets a positive answer. Stops with the
// object.
#include <atomic>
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

 private:
  class TConnection;
  struct TTlsContext;

  void Serve();
  void Session(TConnection& connection);

  std::unique_ptr<TTlsContext> tls_;
  const std::set<std::string> refused_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<TSmtpDelivery> deliveries_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace kuv
