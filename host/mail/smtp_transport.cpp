/*
 * Sends one MIME message over SMTP with a libcurl handle made for that call alone. The security
 * mode is settled first, from the account and, when it asks for no TLS, from a lookup of the
 * server's name; it then fixes the URL scheme and whether TLS is demanded. While the transfer
 * runs, one callback feeds libcurl the message and another reads the traced conversation to note
 * which recipients were refused. Those notes, together with libcurl's result, decide whether the
 * call returns a map or throws.
 */
#include "host/mail/smtp_transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr long kSmtpsPort = 465;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kTransferTimeoutSeconds = 300;

bool IsLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6)
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return false;
}

// Holds a reference to the caller's message, not a copy; At is the count of bytes already handed
// over and never passes Bytes.size().
struct TUpload {
  const std::string& Bytes;
  size_t At = 0;
};

// libcurl calls this until it returns 0, which ends the upload. With a buffer of 65,536 bytes, a
// message of 100,000 goes out as 65,536, then 34,464, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* data) {
  auto& upload = *static_cast<TUpload*>(data);
  size_t n = std::min(size * count, upload.Bytes.size() - upload.At);
  std::memcpy(buffer, upload.Bytes.data() + upload.At, n);
  upload.At += n;
  return n;
}

// The server's answer to each recipient, from the conversation as libcurl
// traces it: the last "RCPT TO:<x>" sent, then the final line of the answer
// that follows (a line whose fourth character is a blank).
struct TRecipientAnswers {
  // The address whose answer is awaited; empty when the next answer belongs to some other command.
  std::string Pending;
  // Keyed by the address without its angle brackets, so that SendSmtp can look up its recipients
  // as they were given.
  std::map<std::string, std::string> Refused;
  std::string LastRefusal;  // the last answer of 4xx or 5xx, whatever it answered
};

// The traced data comes with a length and no terminating zero, hence the explicit size.
std::string LineOf(const char* data, size_t size) {
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

int TraceConversation(CURL*, curl_infotype type, char* data, size_t size, void* answers) {
  auto& a = *static_cast<TRecipientAnswers*>(answers);
  if (type == CURLINFO_HEADER_OUT) {
    const std::string line = LineOf(data, size);
    const bool rcpt = line.rfind("RCPT TO:<", 0) == 0 && line.find('>') != std::string::npos;
    a.Pending = rcpt ? line.substr(9, line.find('>') - 9) : std::string();
  } else if (type == CURLINFO_HEADER_IN) {
    const std::string line = LineOf(data, size);
    if (line.size() >= 4 && line[3] == '-') return 0;  // the answer goes on
    if (!line.empty() && (line[0] == '4' || line[0] == '5')) a.LastRefusal = line;
    if (a.Pending.empty()) return 0;
    // Only a 2xx answer accepts the recipient; an empty line counts as a refusal too.
    if (line.empty() || line[0] != '2') a.Refused[a.Pending] = line;
    a.Pending.clear();
  }
  return 0;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool loopback = found != nullptr;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) loopback = loopback && IsLoopbackAddress(a->ai_addr);
  freeaddrinfo(found);
  return loopback;
}

TSmtpSecurity SmtpSecurity(const TSmtpAccount& account) {
  // This test comes before the port: a loopback server on 465 without Ssl is spoken to in the
  // clear. With Ssl set, no name is looked up.
  if (!account.Ssl && IsLoopbackHost(account.Server)) return TSmtpSecurity::Plain;
  return account.Port == kSmtpsPort ? TSmtpSecurity::ImplicitTls : TSmtpSecurity::StartTls;
}

std::map<std::string, std::string> SendSmtp(const TSmtpAccount& account, const std::string& from,
                                            const std::vector<std::string>& recipients, const std::string& mime) {
  // Needed by allRefused below as well: all_of over an empty list is true and would hide a failed
  // transfer.
  if (recipients.empty()) throw Exception("Mensagem sem destinatários"_w.data());
  const TSmtpSecurity security = SmtpSecurity(account);
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw Exception("libcurl: cannot start a transfer");
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl_slist_free_all);
  // The append takes the old head and returns the list's head, so ownership is released to it and
  // then taken back.
  for (const std::string& to : recipients) rcpt.reset(curl_slist_append(rcpt.release(), ("<" + to + ">").c_str()));
  const std::string url = std::string(security == TSmtpSecurity::ImplicitTls ? "smtps://" : "smtp://") +
                          account.Server + ":" + std::to_string(account.Port);
  const std::string sender = "<" + from + ">";
  TUpload upload{mime};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going on
  // in the clear.
  curl_easy_setopt(c, CURLOPT_USE_SSL, security == TSmtpSecurity::Plain ? CURLUSESSL_NONE : CURLUSESSL_ALL);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!account.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, account.CaFile.c_str());
  if (!account.Password.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, account.User.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account.Password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  // A refused recipient holds back no other: the message goes to the rest.
#if LIBCURL_VERSION_NUM >= 0x080200
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
  // The option's name before libcurl 8.2.0, spelled with three Ls.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif
  TRecipientAnswers answers;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &TraceConversation);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &answers);
  // libcurl calls the debug function only in verbose mode; without this line Refused would stay
  // empty and refusals would go unreported.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(c);
  // libcurl also reports an error when no recipient is accepted; that case returns the map instead
  // of throwing. An absent server leaves Refused empty, so it still throws.
  const bool allRefused = std::all_of(recipients.begin(), recipients.end(),
                                      [&](const std::string& to) { return answers.Refused.count(to) != 0; });
  // libcurl's text does not hold the server's answer (a 451 after the data): it is kept beside it.
  if (rc != CURLE_OK && !allRefused)
    throw Exception("SMTP " + account.Server + ": " + (error[0] ? std::string(error) : curl_easy_strerror(rc)) +
                    (answers.LastRefusal.empty() ? std::string() : " (" + answers.LastRefusal + ")"));
  return std::move(answers.Refused);
}

}  // namespace kuv
