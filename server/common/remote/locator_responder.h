#pragma once
// The server side of the service locator, for the host to run: the reply to
// a query (locator_texts.h) and to a locator-server query (the host's
// package server reads it after its "KVLS" signature), and a thread that
// answers broadcasts on the locator's UDP port.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/common/remote/server_address.h"

namespace kuv {

class TUdp;

struct TLocatorResponderSettings {
  // The address announced. Empty: the locator-server address the client
  // named (it reached this server by it), and for broadcasts the machine's
  // name with ServerPort.
  std::string Address;
  uint16_t ServerPort = kDefaultServerPort;
  uint32_t Lifetime = 0;  // ms a client may keep the address ("#TIMEOUT"); 0 none
  // Answer only datagrams sent from this machine, as servers listen on
  // 127.0.0.1 unless configured otherwise.
  bool LocalOnly = true;
  // Whether this server offers the service of a query (prefix and service,
  // e.g. "SERVER_IMPLEMENTS_LIBRARY_3" and "quillomar").
  std::function<bool(const std::string& prefix, const std::string& service)> Implements;
};

class TLocatorResponder {
 public:
  explicit TLocatorResponder(TLocatorResponderSettings settings) : settings_(std::move(settings)) {}

  // The reply to a query (prefix, a blank, service), announcing address;
  // empty when the service is not offered.
  std::string Answer(const std::string& query, const std::string& address) const;
  // A broadcast datagram ("#COMMAND#" query "#END#"); empty for anything else.
  std::string AnswerDatagram(const std::string& datagram) const;
  // A locator-server query ("#COMMAND#" query, a blank, the server's address, "#END#").
  std::string AnswerServerQuery(const std::string& text) const;

  const TLocatorResponderSettings& Settings() const { return settings_; }

 private:
  TLocatorResponderSettings settings_;
};

// Answers the broadcasts that reach the UDP port (shared with other
// listeners on the machine) on a thread of its own, until freed.
class TLocatorBroadcastListener {
 public:
  // Binds at once (port 0: one the system picks); raises when it cannot.
  TLocatorBroadcastListener(std::shared_ptr<const TLocatorResponder> responder, uint16_t port);
  ~TLocatorBroadcastListener();
  TLocatorBroadcastListener(const TLocatorBroadcastListener&) = delete;
  TLocatorBroadcastListener& operator=(const TLocatorBroadcastListener&) = delete;

  uint16_t Port() const { return port_; }

 private:
  void Run();

  std::shared_ptr<const TLocatorResponder> responder_;
  std::unique_ptr<TUdp> udp_;
  uint16_t port_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kuv
