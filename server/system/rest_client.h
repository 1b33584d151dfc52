#pragma once
// TRESTClient: a thin HTTP client over libcurl for the HTTP methods. One kept
// connection, reused while requests go to the same scheme, host and port;
// a request elsewhere frees it and opens another.
//
// Safe forms: only http and https URLs ("URL não permitida: X"); each line
// of RequestHeaders (CR LF between lines) must be "Name: value", and Host,
// Content-Length and Transfer-Encoding are refused ("Cabeçalho HTTP
// inválido: X"); an answer body above MaxBytes raises "Resposta HTTP excede
// N bytes"; TLS certificates and host names are always verified. Every
// address a connection is opened to (after name resolution, on each
// redirect) is checked against Deny before any byte is sent ("URL não
// permitida: X"). A call, redirects included, has TimeoutMs in all, and
// each connection 10 s to be made; a port that refuses and one that never
// answers get the same text ("Não foi possível conectar a host:port").
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/system/network_list.h"

namespace kuv {

// The networks no call goes to unless told otherwise: loopback (the
// server's own services; 0.0.0.0 reaches them too), link-local and the cloud
// metadata addresses in it. Private networks stay reachable.
inline constexpr const char* kDefaultHttpDeny = "127.0.0.0/8;0.0.0.0/8;::1/128;::/128;169.254.0.0/16;fe80::/10";

class TRESTClient {
 public:
  static constexpr int64_t DefaultMaxBytes = int64_t{64} << 20;
  static constexpr int DefaultTimeoutMs = 60000;

  explicit TRESTClient(std::string baseUrl = {});
  ~TRESTClient();
  TRESTClient(const TRESTClient&) = delete;
  TRESTClient& operator=(const TRESTClient&) = delete;

  // No Accept-Encoding unless useCompression. A 302 follows its Location
  // (without one: waits 500 ms and repeats); at most three requests, so the
  // third 302 raises. Authorization, Cookie and Proxy-Authorization go to
  // the first origin only: a redirect elsewhere goes without them.
  void Get(const std::string& url, bool useCompression, std::string& response);
  // Gzip answers decoded.
  void Post(const std::string& url, const std::string& body, std::string& response, const std::string& contentType);

  std::string BaseUrl;
  std::string RequestHeaders;
  int64_t MaxBytes = DefaultMaxBytes;
  int TimeoutMs = DefaultTimeoutMs;
  TNetworkList Deny{kDefaultHttpDeny};

  // Connections opened so far (a reused one is not counted again).
  int ConnectionsOpened() const { return connections_opened_; }

 private:
  struct TConnection;
  struct TReply {
    long Status = 0;
    std::string StatusLine, Body, Location;
  };
  using TDeadline = std::chrono::steady_clock::time_point;
  TReply Send(const std::string& url, const std::string& requestHeaders, const std::string* body,
              const std::string& contentType, bool compressed, TDeadline deadline);
  TDeadline Deadline() const;
  TConnection& ConnectionFor(const std::string& url);

  std::unique_ptr<TConnection> connection_;
  int connections_opened_ = 0;
};

// Raises "Cabeçalho HTTP inválido: X" for the first bad line.
void CheckRequestHeaders(const std::string& headers);

}  // namespace kuv
