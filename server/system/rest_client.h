#pragma once
// TRESTClient: a thin HTTP client over libcurl for the HTTP methods. One kept
// connection, reused while requests go to the same scheme, host and port;
// a request elsewhere frees it and opens another.
//
// Safe forms: only http and https URLs ("URL não permitida: X"); each line
// of RequestHeaders (CR LF between lines) must be "Name: value", and Host,
// Content-Length and Transfer-Encoding are refused ("Cabeçalho HTTP
// inválido: X"); an answer body above MaxBytes raises "Resposta HTTP excede
// N bytes"; TLS certificates and host names are always verified.
#include <cstdint>
#include <memory>
#include <string>

namespace kuv {

class TRESTClient {
 public:
  static constexpr int64_t DefaultMaxBytes = int64_t{64} << 20;

  explicit TRESTClient(std::string baseUrl = {});
  ~TRESTClient();
  TRESTClient(const TRESTClient&) = delete;
  TRESTClient& operator=(const TRESTClient&) = delete;

  // Connect Timeout / 5, send and receive Timeout (ms), no Accept-Encoding
  // unless useCompression. A 302 follows its Location (without one: waits
  // 500 ms and repeats); at most three requests, so the third 302 raises.
  // Authorization, Cookie and Proxy-Authorization go to the first origin
  // only: a redirect elsewhere goes without them.
  void Get(const std::string& url, bool useCompression, std::string& response, int timeout);
  // Connect 60000 ms, send and receive 300000 ms, gzip answers decoded.
  void Post(const std::string& url, const std::string& body, std::string& response, const std::string& contentType);

  std::string BaseUrl;
  std::string RequestHeaders;
  int64_t MaxBytes = DefaultMaxBytes;

  // Connections opened so far (a reused one is not counted again).
  int ConnectionsOpened() const { return connections_opened_; }

 private:
  struct TConnection;
  struct TReply {
    long Status = 0;
    std::string StatusLine, Body, Location;
  };
  TReply Send(const std::string& url, const std::string& requestHeaders, const std::string* body,
              const std::string& contentType, bool compressed, int connectMs, int transferMs);
  TConnection& ConnectionFor(const std::string& url);

  std::unique_ptr<TConnection> connection_;
  int connections_opened_ = 0;
};

// Raises "Cabeçalho HTTP inválido: X" for the first bad line.
void CheckRequestHeaders(const std::string& headers);

}  // namespace kuv
