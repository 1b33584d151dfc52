/*
 * Sends GET and POST requests through libcurl and turns a refused URL, bad header, overlong
 * answer, failed transfer or status from 300 up into an exception. Get and Post both go through
 * Send, which checks headers and remaining time, takes the handle for the target's origin, sets
 * the options anew and runs the transfer, while callbacks collect the answer and vet addresses.
 * Get follows redirects itself, so each hop passes the same checks under one deadline fixed at the
 * start. Nothing here locks, so one client object serves one thread at a time.
 */
#include "server/system/rest_client.h"

#include <curl/curl.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

constexpr int kConnectMs = 10000;
constexpr int kMaxRequests = 3;
constexpr auto kRepeatWait = std::chrono::milliseconds(500);

struct TUrlParts {
  std::string Scheme, Host, Port;
};

[[noreturn]] void RefuseUrl(const std::string& url) { throw Exception(std::string("URL não permitida: "_w) + url); }

// Scheme, host and port of an http or https URL; raises for any other.
TUrlParts ParseUrl(const std::string& url) {
  // The smart pointer frees the handle also when RefuseUrl throws halfway.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) RefuseUrl(url);
  TUrlParts parts;
  auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK) RefuseUrl(url);
    into = text;
    curl_free(text);
  };
  part(CURLUPART_SCHEME, 0, parts.Scheme);
  if (parts.Scheme != "http" && parts.Scheme != "https") RefuseUrl(url);
  part(CURLUPART_HOST, 0, parts.Host);
  part(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.Port);
  return parts;
}

bool IsTokenChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// "Name: value" with a token name, no control bytes, and not a header the
// client itself decides.
bool IsGoodHeader(const std::string& line) {
  size_t colon = line.find(':');
  // The blank after the colon is required: "X: 1" passes, while "X:1", "X:" and ": 1" are refused.
  if (colon == 0 || colon == std::string::npos || line.compare(colon, 2, ": ") != 0) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!IsTokenChar(line[i])) return false;
  // The cast matters where char is signed, since bytes from 0x80 up would otherwise be negative
  // and count as control bytes. A lone CR or LF, which HeaderLines does not split at, is caught
  // here.
  for (char c : line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
  const std::string name = line.substr(0, colon);
  // These describe the target and the framing of the message, which libcurl works out from the URL
  // and the body.
  return !AnsiSameText(name, "Host") && !AnsiSameText(name, "Content-Length") &&
         !AnsiSameText(name, "Transfer-Encoding");
}

// The non-empty lines of headers (CR LF between lines).
std::vector<std::string> HeaderLines(const std::string& headers) {
  std::vector<std::string> lines;
  // For "A: 1", CR LF, CR LF, "B: 2" the line ends are found at 4, 6 and, for want of another CR
  // LF, at the size 12; the empty line at 6 is skipped and start becomes 14, which ends the loop.
  for (size_t start = 0; start < headers.size();) {
    size_t end = std::min(headers.find("\r\n", start), headers.size());
    if (end > start) lines.push_back(headers.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The headers that carry the caller's credentials go to the first origin only.
std::string WithoutCredentials(const std::string& headers) {
  std::string kept;
  for (const std::string& line : HeaderLines(headers)) {
    const std::string name = line.substr(0, line.find(':'));
    if (AnsiSameText(name, "Authorization") || AnsiSameText(name, "Cookie") ||
        AnsiSameText(name, "Proxy-Authorization"))
      continue;
    kept += line + "\r\n";
  }
  return kept;
}

bool SameOrigin(const TUrlParts& a, const TUrlParts& b) {
  // Schemes can be compared exactly because ParseUrl lets only the lower-case forms through; host
  // names ignore case.
  return a.Scheme == b.Scheme && AnsiSameText(a.Host, b.Host) && a.Port == b.Port;
}

// Owns the header list. libcurl does not copy it, so it must outlive the transfer that uses it.
struct TCurlList {
  curl_slist* List = nullptr;
  ~TCurlList() { curl_slist_free_all(List); }
  void Add(const std::string& line) {
    // On failure the append returns null and leaves the old list alone, so List is replaced only
    // after the check and the destructor can still free it.
    curl_slist* grown = curl_slist_append(List, line.c_str());
    if (!grown) throw Exception("Out of memory");
    List = grown;
  }
};

struct TCurlGlobal {
  TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

void CheckRequestHeaders(const std::string& headers) {
  for (const std::string& line : HeaderLines(headers))
    if (!IsGoodHeader(line)) throw Exception(std::string("Cabeçalho HTTP inválido: "_w) + line);
}

struct TRESTClient::TConnection {
  TUrlParts Origin;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Handle{nullptr, &curl_easy_cleanup};
};

TRESTClient::TRESTClient(std::string baseUrl) : BaseUrl(std::move(baseUrl)) {
  // A static local: the set-up runs once, with the first client built, and other threads building
  // one meanwhile wait for it.
  static TCurlGlobal global;
}

// Defined here because the unique_ptr needs the complete TConnection to delete it.
TRESTClient::~TRESTClient() = default;

TRESTClient::TConnection& TRESTClient::ConnectionFor(const std::string& url) {
  TUrlParts parts = ParseUrl(url);
  if (connection_ && SameOrigin(connection_->Origin, parts)) return *connection_;
  // The old connection goes first, and connection_ is set only once the new handle exists, so a
  // failure leaves none rather than half of one.
  connection_.reset();
  auto made = std::make_unique<TConnection>();
  made->Origin = parts;
  made->Handle.reset(curl_easy_init());
  if (!made->Handle) throw Exception("Out of memory");
  connection_ = std::move(made);
  return *connection_;
}

namespace {

struct TTransfer {
  std::string* Body;
  std::string* StatusLine;
  int64_t MaxBytes;
  bool TooLarge = false;
};

// Each address a connection is about to be opened to: a denied one is not connected.
struct TConnectCheck {
  const TNetworkList& Deny;
  bool Denied = false;
};

// Called by libcurl for each address after name resolution, so a harmless-looking name that
// resolves into Deny is stopped too. Denied only decides the error text: if another address of the
// host connects, the call goes on.
curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto* check = static_cast<TConnectCheck*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN && check->Deny.Contains(address->addr)) {
    check->Denied = true;
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  size_t bytes = size * count;
  // Checked before appending, so Body never passes the limit: with MaxBytes 10 and 8 bytes held, a
  // chunk of 2 is kept and one of 3 ends the transfer. With gzip the bytes counted are the decoded
  // ones.
  if (static_cast<int64_t>(t->Body->size() + bytes) > t->MaxBytes) {
    t->TooLarge = true;
    return 0;  // ends the transfer
  }
  t->Body->append(data, bytes);
  return bytes;
}

// Keeps the first line of the last response's headers.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) *t->StatusLine = std::string(line.substr(0, line.find('\r')));
  return size * count;
}

}  // namespace

TRESTClient::TDeadline TRESTClient::Deadline() const {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
}

TRESTClient::TReply TRESTClient::Send(const std::string& url, const std::string& requestHeaders, const std::string* body,
                                      const std::string& contentType, bool compressed, TDeadline deadline) {
  CheckRequestHeaders(requestHeaders);
  // Rounded up, so 0.4 ms left gives 1 and not 0, which libcurl would take as no time limit at
  // all.
  const long left = static_cast<long>(
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
  if (left <= 0) throw Exception("Tempo esgotado na chamada HTTP (" + std::to_string(TimeoutMs) + " ms)");
  const TUrlParts target = ParseUrl(url);
  CURL* curl = ConnectionFor(url).Handle.get();
  // The last call's options point at locals of a finished Send, so they must go before new ones
  // are set.
  curl_easy_reset(curl);  // keeps the connection, drops the last request's options
  TReply reply;
  TTransfer transfer{&reply.Body, &reply.StatusLine, MaxBytes};
  TCurlList headers;
  for (const std::string& line : HeaderLines(requestHeaders)) headers.Add(line);
  headers.Add("Content-Type: " + contentType);
  // A name without a value removes the header: libcurl then does not wait for a "100 Continue"
  // before a large body. Added after the header check, which would refuse this form.
  headers.Add("Expect:");
  char error[CURL_ERROR_SIZE] = {};
  TConnectCheck check{Deny};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as an ordinary answer; Get decides whether to follow it and with which
  // headers.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(kConnectMs, left));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &check);
  // Stops an answer whose announced length is too large before its body arrives; OnBody covers
  // those that announce none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBytes));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.List);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  if (compressed) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so body must live until the transfer ends; the size is
    // passed apart, so zero bytes in it are sent too.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  CURLcode code = curl_easy_perform(curl);
  long opened = 0;
  curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
  connections_opened_ += static_cast<int>(opened);
  // Tested before the general failure, because a transfer ended by OnBody reports only a write
  // error.
  if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
    throw Exception("Resposta HTTP excede " + std::to_string(MaxBytes) + " bytes");
  if (code != CURLE_OK) {
    curl_off_t connected = 0;
    // Zero means no connection was made, which tells a timeout while connecting from one while
    // waiting for the answer. It must be read before the reset below frees the handle.
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
    connection_.reset();  // a failed connection is not kept
    // Comes before the connect errors, since a denied address also ends as a failed connect.
    if (check.Denied) RefuseUrl(url);
    // Refused or unanswered: the caller learns no more about the port than that.
    if (code == CURLE_COULDNT_CONNECT || (code == CURLE_OPERATION_TIMEDOUT && connected == 0))
      throw Exception(std::string("Não foi possível conectar a "_w) + target.Host + ":" + target.Port);
    throw Exception(error[0] ? error : curl_easy_strerror(code));
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
  char* location = nullptr;
  // libcurl gives the absolute address, also for a relative Location, and owns the text, so it is
  // copied.
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) reply.Location = location;
  return reply;
}

namespace {
void RaiseForStatus(long status, const std::string& statusLine, const std::string& body) {
  if (status >= 300) throw Exception(statusLine + ":" + body);
}
}  // namespace

void TRESTClient::Get(const std::string& url, bool useCompression, std::string& response) {
  const TDeadline deadline = Deadline();
  std::string address = BaseUrl + url;
  const TUrlParts origin = ParseUrl(address);
  std::string headers = RequestHeaders;
  TReply reply;
  for (int sent = 1;; ++sent) {
    reply = Send(address, headers, nullptr, "application/json", useCompression, deadline);
    // Only a 302 is followed; a 301 leaves at once and raises below, as does the third 302.
    if (reply.Status != 302 || sent == kMaxRequests) break;
    if (reply.Location.empty()) {
      std::this_thread::sleep_for(kRepeatWait);
      continue;
    }
    address = reply.Location;
    // The comparison is with the first origin, and dropped headers stay dropped even if a later
    // hop returns there.
    if (!SameOrigin(origin, ParseUrl(address))) headers = WithoutCredentials(headers);
  }
  RaiseForStatus(reply.Status, reply.StatusLine, reply.Body);
  response = std::move(reply.Body);
}

void TRESTClient::Post(const std::string& url, const std::string& body, std::string& response,
                       const std::string& contentType) {
  // Redirects are not followed here, so a 302 raises. The response is assigned only on success.
  TReply reply = Send(BaseUrl + url, RequestHeaders, &body, contentType, true, Deadline());
  RaiseForStatus(reply.Status, reply.StatusLine, reply.Body);
  response = std::move(reply.Body);
}

}  // namespace kuv
