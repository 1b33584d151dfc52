/*
 * Plays the server side of an SMTP conversation, one client after another. The constructor binds
 * and listens before it starts the thread, so clients can connect as soon as the object exists. On
 * that thread Serve accepts a client and runs Session to its end before it accepts the next.
 * Session adds verbs and deliveries under lock_, and the accessors return copies made under the
 * same lock, so a test may ask while a client is still talking. Setting stop_ ends the thread,
 * whose loops look at it between bounded waits.
 */
#include "tests/e2e/smtp_sink.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace kuv {

namespace {

// Also becomes the socket's receive timeout in whole seconds: 5000 / 1000 gives 5. A value below
// 1000 would give 0, which means no timeout.
constexpr int kWaitMilliseconds = 5000;

// "MAIL FROM:<ana@x> SIZE=10" gives "ana@x". A line lacking either bracket gives an empty text,
// and so does the null sender "<>".
std::string Address(const std::string& line) {
  size_t open = line.find('<'), close = line.find('>');
  if (open == std::string::npos || close == std::string::npos) return {};
  return line.substr(open + 1, close - open - 1);
}

// A line without a space is all verb, because substr takes npos as "to the end". The cast matters:
// toupper is undefined for negative char values.
std::string Verb(const std::string& line) {
  std::string verb = line.substr(0, line.find(' '));
  for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return verb;
}

}  // namespace

struct TSmtpSink::TTlsContext {
  explicit TTlsContext(const TSmtpSinkOptions& options) : Context(SSL_CTX_new(TLS_server_method())) {
    BIO* certificate = BIO_new_mem_buf(options.Certificate.data(), static_cast<int>(options.Certificate.size()));
    BIO* key = BIO_new_mem_buf(options.Key.data(), static_cast<int>(options.Key.size()));
    X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    const bool ok = Context && x509 && pkey && SSL_CTX_use_certificate(Context, x509) == 1 &&
                    SSL_CTX_use_PrivateKey(Context, pkey) == 1;
    // The context took references of its own, so the local ones are released whether or not the
    // set-up worked; these functions accept null.
    X509_free(x509);
    EVP_PKEY_free(pkey);
    BIO_free(certificate);
    BIO_free(key);
    // A constructor that throws never gets its destructor run, so the context is freed here.
    if (!ok) {
      SSL_CTX_free(Context);
      throw std::runtime_error("smtp sink: bad certificate or key");
    }
  }
  ~TTlsContext() { SSL_CTX_free(Context); }
  SSL_CTX* Context;
};

// One client: lines in and out, in the clear or, after STARTTLS, over TLS.
class TSmtpSink::TConnection {
 public:
  TConnection(int socket, const std::atomic<bool>& stop) : socket_(socket), stop_(stop) {}
  // The closing TLS message can only be sent after a finished handshake. SSL_set_fd leaves the
  // descriptor with its caller, so the socket is closed separately, after the SSL object that uses
  // it.
  ~TConnection() {
    if (ssl_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
    SSL_free(ssl_);
    close(socket_);
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  bool Tls() const { return ssl_ != nullptr; }

  // The handshake; what the client sent in the clear before it is dropped.
  bool StartTls(SSL_CTX* context) {
    // Otherwise commands sent in the clear ahead of the handshake would be answered as if they had
    // come over TLS.
    buffer_.clear();
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, socket_);
    return SSL_accept(ssl_) == 1;
  }

  // One line without its CR LF; false when the client went away.
  bool ReadLine(std::string& line) {
    for (size_t end; (end = buffer_.find("\r\n")) == std::string::npos;) {
      char chunk[4096];
      // Bytes OpenSSL has already decrypted no longer make the socket readable, so poll would wait
      // for data that is already here.
      const bool buffered = ssl_ && SSL_pending(ssl_) > 0;
      pollfd ready{socket_, POLLIN, 0};
      if (stop_ || (!buffered && poll(&ready, 1, kWaitMilliseconds) <= 0)) return false;
      const long got = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : recv(socket_, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
    size_t end = buffer_.find("\r\n");
    line = buffer_.substr(0, end);
    // Only this line and its CR LF go; further lines from the same chunk stay for the next calls,
    // which then need no read.
    buffer_.erase(0, end + 2);
    return true;
  }

  // MSG_NOSIGNAL keeps a plain send to a closed socket from raising SIGPIPE. SSL_write has no such
  // flag, hence the ignored signal in the constructor.
  void Say(const std::string& reply) {
    const std::string line = reply + "\r\n";
    if (ssl_) SSL_write(ssl_, line.data(), static_cast<int>(line.size()));
    else send(socket_, line.data(), line.size(), MSG_NOSIGNAL);
  }

 private:
  int socket_;
  const std::atomic<bool>& stop_;
  SSL* ssl_ = nullptr;
  std::string buffer_;
};

TSmtpSink::TSmtpSink(const TSmtpSinkOptions& options) : options_(options) {
  if (!options.Certificate.empty()) {
    signal(SIGPIPE, SIG_IGN);  // a TLS write to a client that went away
    tls_ = std::make_unique<TTlsContext>(options);
  }
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port stays 0 from the initialization, so the system picks a free one; getsockname reads it
  // back below.
  address.sin_family = AF_INET;
  socklen_t size = sizeof address;
  if (inet_pton(AF_INET, options.Address.c_str(), &address.sin_addr) != 1 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 4) != 0) {
    close(listener_);
    throw std::runtime_error("smtp sink: cannot listen on " + options.Address);
  }
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Comes last, since Serve uses the listener and the TLS context from its first moment.
  thread_ = std::thread([this] { Serve(); });
}

TSmtpSink::~TSmtpSink() {
  // The listener is closed only after the join, because Serve polls it until the thread ends.
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::vector<TSmtpDelivery> TSmtpSink::Deliveries() {
  std::lock_guard<std::mutex> hold(lock_);
  return deliveries_;
}

// The predicate is tested before waiting, so a client held earlier is reported at once. Nothing
// resets held_, so later calls succeed too.
bool TSmtpSink::WaitHeld(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> hold(lock_);
  return held_changed_.wait_for(hold, limit, [this] { return held_; });
}

std::vector<std::string> TSmtpSink::Commands() {
  std::lock_guard<std::mutex> hold(lock_);
  return commands_;
}

void TSmtpSink::Serve() {
  while (!stop_) {
    pollfd ready{listener_, POLLIN, 0};
    // The short timeout lets the loop notice stop_; a blocking accept would keep the destructor
    // waiting for another client.
    if (poll(&ready, 1, 100) <= 0) continue;
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // A client that stops talking in the middle of a TLS handshake.
    timeval wait{kWaitMilliseconds / 1000, 0};
    // SSL_accept reads the socket without the poll that ReadLine uses, so this timeout is what
    // bounds its reads.
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    TConnection connection(client, stop_);
    Session(connection);
  }
}

void TSmtpSink::Session(TConnection& connection) {
  std::string line;
  TSmtpDelivery delivery;
  connection.Say("220 sink ESMTP");
  while (connection.ReadLine(line)) {
    const std::string verb = Verb(line);
    {
      // Recorded before the answer, so a client that has its reply finds the verb in Commands().
      // Lines of message text are read in the DATA branch and are not recorded.
      std::lock_guard<std::mutex> hold(lock_);
      commands_.push_back(verb);
    }
    if (verb == "EHLO" || verb == "HELO") {
      connection.Say(tls_ && !connection.Tls() ? "250-sink\r\n250 STARTTLS" : "250 sink");
    } else if (verb == "STARTTLS") {
      if (!tls_ || connection.Tls()) {
        connection.Say("454 TLS not available");
        continue;
      }
      connection.Say("220 ready");
      if (!connection.StartTls(tls_->Context)) return;
    } else if (verb == "MAIL") {
      // MAIL begins a new envelope, dropping the recipients and text of the previous message on
      // this connection.
      delivery = {Address(line), {}, {}, connection.Tls()};
      connection.Say("250 OK");
    } else if (verb == "RCPT") {
      const std::string to = Address(line);
      // held_ changes under the lock, so WaitHeld cannot miss the change between its test and its
      // sleep.
      if (options_.Held.count(to) != 0) {
        {
          std::lock_guard<std::mutex> hold(lock_);
          held_ = true;
        }
        held_changed_.notify_all();
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      }
      if (options_.Refused.count(to) != 0) {
        connection.Say("550 5.1.1 <" + to + ">: Recipient address rejected: User unknown");
        continue;
      }
      // Refused recipients never get here, so a message with one good and one refused recipient is
      // kept for the good one.
      delivery.To.push_back(to);
      connection.Say("250 OK");
    } else if (verb == "DATA") {
      connection.Say("354 go on");
      while (connection.ReadLine(line) && line != ".")
        delivery.Message += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
      // One matching recipient refuses the message for all. The match also proves that To is not
      // empty, which front() needs.
      if (std::any_of(delivery.To.begin(), delivery.To.end(),
                      [&](const std::string& to) { return options_.RefusedAfterData.count(to) != 0; })) {
        connection.Say("451 4.3.0 <" + delivery.To.front() + ">: Temporary lookup failure");
        continue;
      }
      {
        std::lock_guard<std::mutex> hold(lock_);
        deliveries_.push_back(delivery);
      }
      connection.Say("250 queued");
    } else if (verb == "QUIT") {
      connection.Say("221 bye");
      return;
    } else {
      connection.Say("250 OK");
    }
  }
}

}  // namespace kuv
