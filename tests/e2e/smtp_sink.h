#pragma once
// Tests only: a mail sink on 127.0.0.1 speaking enough SMTP to record what
// a client delivers: the envelope (MAIL FROM, RCPT TO) and the message text
// (dot-unstuffed, CR LF kept). One connection at a time on a thread of its
// own; every answer is positive. Stops with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kuv {

struct TSmtpDelivery {
  std::string From;
  std::vector<std::string> To;
  std::string Message;
};

class TSmtpSink {
 public:
  TSmtpSink() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TSmtpSink() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

  int Port() const { return port_; }
  std::vector<TSmtpDelivery> Deliveries() {
    std::lock_guard<std::mutex> hold(lock_);
    return deliveries_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      int client = accept(listener_, nullptr, nullptr);
      if (client >= 0) Session(client);
      if (client >= 0) close(client);
    }
  }

  // One line without its CR LF; false when the client went away.
  bool ReadLine(int client, std::string& buffer, std::string& line) {
    for (size_t end; (end = buffer.find("\r\n")) == std::string::npos;) {
      char chunk[4096];
      pollfd ready{client, POLLIN, 0};
      if (stop_ || poll(&ready, 1, 5000) <= 0) return false;
      ssize_t got = recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<size_t>(got));
    }
    size_t end = buffer.find("\r\n");
    line = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    return true;
  }

  static void Say(int client, const std::string& reply) {
    std::string line = reply + "\r\n";
    send(client, line.data(), line.size(), MSG_NOSIGNAL);
  }

  static std::string Address(const std::string& line) {
    size_t open = line.find('<'), close = line.find('>');
    return open == std::string::npos || close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
  }

  void Session(int client) {
    std::string buffer, line;
    TSmtpDelivery delivery;
    Say(client, "220 sink ESMTP");
    while (ReadLine(client, buffer, line)) {
      std::string verb = line.substr(0, 4);
      for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (verb == "EHLO" || verb == "HELO") {
        Say(client, "250 sink");
      } else if (verb == "MAIL") {
        delivery = {Address(line), {}, {}};
        Say(client, "250 OK");
      } else if (verb == "RCPT") {
        delivery.To.push_back(Address(line));
        Say(client, "250 OK");
      } else if (verb == "DATA") {
        Say(client, "354 go on");
        while (ReadLine(client, buffer, line) && line != ".")
          delivery.Message += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
        {
          std::lock_guard<std::mutex> hold(lock_);
          deliveries_.push_back(delivery);
        }
        Say(client, "250 queued");
      } else if (verb == "QUIT") {
        Say(client, "221 bye");
        return;
      } else {
        Say(client, "250 OK");
      }
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<TSmtpDelivery> deliveries_;
  std::thread thread_;
};

}  // namespace kuv
