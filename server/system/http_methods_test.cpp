/*
 * Runs the HTTP methods end to end against real sockets on loopback. The fixture starts one Python
 * server for the suite and gives each test its own server folder, whose settings file the methods
 * read again on every call, so a test changes limits by rewriting that file. Tests that must count
 * connections or leave a call waiting use TRawHttpServer, a listener on a thread of the test
 * process. The Python server's request counters outlive a single test, so a path whose exact count
 * is checked must not be requested by another test.
 */
#include "server/system/http_methods.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_workers.h"
#include "server/common/caches/caches_test_support.h"
#include "server/system/method_test_support.h"
#include "server/system/rest_client.h"

namespace kuv {
namespace {

// The Python server of testdata/ on 127.0.0.1: two plain ports and a TLS
// one with a self-signed certificate, for the whole suite.
class HttpMethods : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    server_ = fork();
    if (server_ == 0) {
      dup2(pipeFds[0], 0);
      // The child must drop its copy of the writing end, or its standard input would never reach
      // end of file when the test process closes or dies.
      close(pipeFds[1]);
      execlp("python3", "python3", HTTP_TEST_SERVER, folder_->Path().c_str(), static_cast<char*>(nullptr));
      // Reached only when python3 cannot be started; _exit leaves without running the exit
      // handlers and buffered output copied from the test process.
      _exit(127);
    }
    close(pipeFds[0]);
    serverInput_ = pipeFds[1];
    // The ports are known only through this file, in the order plain, other, secure.
    ASSERT_TRUE(PollUntil([] { return FileExists(*folder_ / "ports"); }));
    std::istringstream ports(ReadFileBytes(*folder_ / "ports"));
    ports >> plain_ >> other_ >> secure_;
  }
  static void TearDownTestSuite() {
    close(serverInput_);
    kill(server_, SIGTERM);
    // Waits for the process to end before its folder object is deleted, and leaves no zombie
    // behind.
    waitpid(server_, nullptr, 0);
    delete folder_;
  }

  // The test servers listen on loopback, which the server's calls reach
  // only when an operator's setting lets them.
  HttpMethods() { Settings(""); }
  // Replaces the whole file, so settings of an earlier call are gone. The added lines follow
  // HTTP_DENY and therefore belong to [KUVSYSTEM] unless they open a section of their own.
  void Settings(const std::string& lines) {
    WriteFileAtomic(serverFolder_ / "kuvserver.ini", "[KUVSYSTEM]\r\nHTTP_DENY=" + std::string(kLinkLocal) + "\r\n" + lines);
  }
  static constexpr const char* kLinkLocal = "169.254.0.0/16;fe80::/10";

  static std::string Url(const std::string& path, int port = plain_, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
  }
  TTestRows Call(TKuvMethodProc routine, TTestValues values) {
    return CallMethod(routine, serverFolder_.Path() + "/", std::move(values));
  }
  // Turns the outcome into text, so that a call that wrongly succeeds shows up as "(no error)" in
  // a comparison. Exceptions of other types pass through and fail the test.
  std::string Error(TKuvMethodProc routine, TTestValues values) {
    try {
      Call(routine, std::move(values));
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no error)";
  }
  std::string Get(const std::string& path) { return Call(&HttpGet, {{"url", Url(path)}}).At(0, "data").ToString(); }

  // Static members belong to the suite and are filled by SetUpTestSuite; serverFolder_ is new for
  // each test, because the framework builds a fixture object per test.
  static inline ScratchFolder* folder_ = nullptr;
  static inline pid_t server_ = -1;
  static inline int serverInput_ = -1;
  static inline int plain_ = 0, other_ = 0, secure_ = 0;
  ScratchFolder serverFolder_;
};

// The echo answer joins with bars the method, the X-Teste header, the content type, the accepted
// encoding and the body, so a missing header shows as an empty field.
TEST_F(HttpMethods, GetAndPostAnswerTheBodyWithTheirHeadersSent) {
  TTestRows get = Call(&HttpGet, {{"url", Url("/echo")}, {"headers", "X-Teste: um\r\nAccept: */*"}});
  ASSERT_EQ(get.rows_.size(), 1u);
  EXPECT_EQ(get.At(0, "data").ToString(), "GET|um|application/json||");  // no Accept-Encoding
  TTestRows post = Call(&HttpPost, {{"url", Url("/echo")}, {"data", "{\"a\":1}"}, {"headers", "X-Teste: dois"}});
  ASSERT_EQ(post.rows_.size(), 1u);
  EXPECT_EQ(post.At(0, "data").ToString(), "POST|dois|application/json|gzip|{\"a\":1}");  // the gzip answer decoded
}

TEST_F(HttpMethods, StatusesFromThreeHundredRaiseTheStatusLineAndBody) {
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/404")}}), "HTTP/1.1 404 Not Found:sem pagina");
  EXPECT_EQ(Error(&HttpPost, {{"url", Url("/404")}, {"data", "x"}}), "HTTP/1.1 404 Not Found:sem pagina");
}

TEST_F(HttpMethods, GetFollowsAFoundAtMostThreeRequestsAndRepeatsOneWithoutLocation) {
  EXPECT_EQ(Get("/moved"), "GET||application/json||");
  // The limit counts the first request too: the third 302 is no longer followed but raised, with
  // its own body in the text. The counter read next confirms that no fourth request was made.
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/loop")}}), "HTTP/1.1 302 Found:de novo 3");
  EXPECT_EQ(Get("/count/loop"), "3");
  EXPECT_EQ(Get("/busy"), "pronto");  // two 302 without Location, each waited for
  EXPECT_EQ(Get("/count/busy"), "3");
}

// The path /to/ with a port redirects to that port on the same host. A different port alone makes
// another origin: the three credential headers are dropped there, while X-Teste still travels.
TEST_F(HttpMethods, CredentialsFollowARedirectOnlyToTheSameOrigin) {
  const std::string headers = "Authorization: Bearer segredo\r\nCookie: s=1\r\nProxy-Authorization: Basic eA==\r\nX-Teste: um";
  auto get = [&](int port) {
    return Call(&HttpGet, {{"url", Url("/to/" + std::to_string(port))}, {"headers", headers}}).At(0, "data").ToString();
  };
  EXPECT_EQ(get(plain_), "Bearer segredo|s=1|Basic eA==|um");
  EXPECT_EQ(get(other_), "|||um");
}

TEST_F(HttpMethods, RefusesOtherSchemesBadHeadersLargeBodiesAndUntrustedCertificates) {
  // Taken as a starting value because other tests request /echo as well; only the difference
  // matters.
  const std::string reached = Get("/count/echo");
  EXPECT_EQ(Error(&HttpGet, {{"url", "ftp://127.0.0.1/x"}}), "URL não permitida: ftp://127.0.0.1/x"_w);
  // Here the first URL is allowed and the redirect leads to ftp, so the error names the target:
  // the scheme is checked again on each hop.
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/ftp")}}), "URL não permitida: ftp://127.0.0.1/x"_w);
  EXPECT_EQ(Error(&HttpGet, {{"url", "file:///etc/passwd"}}), "URL não permitida: file:///etc/passwd"_w);
  // Covers a header with nothing after its colon, a bare line feed as separator, headers that
  // frame or route the request (in either letter case), a line without a colon and an empty name.
  for (const char* headers : {"X-Teste: a\r\nX:", "X-Teste: a\nHost: b", "Host: outro", "content-length: 5",
                              "Transfer-Encoding: chunked", "Sem dois pontos", ": vazio"}) {
    std::string error = Error(&HttpPost, {{"url", Url("/echo")}, {"data", "x"}, {"headers", headers}});
    EXPECT_EQ(error.rfind("Cabeçalho HTTP inválido: "_w, 0), 0u) << error;
  }
  EXPECT_EQ(Get("/count/echo"), reached);  // no bad request reached the server

  EXPECT_EQ(Get("/big").size(), 2000u);
  // The same 2000-byte body passed under the default limit one line above, so only the setting
  // makes the difference.
  Settings("HTTP_MAX_BYTES=1000\r\n");
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/big")}}), "Resposta HTTP excede 1000 bytes");

  std::string tls = Error(&HttpGet, {{"url", Url("/echo", secure_, "https")}});
  // Looks for one word only, since the rest of the text may vary with the TLS library.
  EXPECT_NE(tls.find("certificate"), std::string::npos) << tls;
}

TEST_F(HttpMethods, AClientKeepsOneConnectionPerServerAndPort) {
  TRESTClient client;
  // A client used directly reads no settings file, so the test sets its denied networks itself.
  client.Deny = TNetworkList(kLinkLocal);
  std::string response;
  client.Get(Url("/echo"), false, response);
  client.Get(Url("/moved"), false, response);
  // The redirect of /moved stays on the same host and port, so three requests share one
  // connection.
  EXPECT_EQ(client.ConnectionsOpened(), 1);
  client.Get(Url("/echo", other_), false, response);
  EXPECT_EQ(client.ConnectionsOpened(), 2);
  TRESTClient based(Url(""));
  based.Deny = TNetworkList(kLinkLocal);
  based.Post("/echo", "corpo", response, "text/plain");
  EXPECT_EQ(response, "POST||text/plain|gzip|corpo");
}

// A listener of its own on a loopback address: answers every request with
// reply, or with nothing at all (holding the connection), and counts the
// connections it took.
class TRawHttpServer {
 public:
  // Binds to port 0, so the kernel picks a free port, which getsockname then reads back. If the
  // address cannot be used, Port() stays 0 and no thread is started; tests check for that.
  TRawHttpServer(const char* address, std::string reply) : reply_(std::move(reply)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0) return;
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TRawHttpServer() {
    stop_ = true;
    // The join comes before the closing, because the thread uses fd_ and adds to held_ without a
    // lock.
    if (thread_.joinable()) thread_.join();
    for (int c : held_) close(c);
    close(fd_);
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets the loop notice stop_ even when nobody connects.
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // Counted at the accept, before any byte is read, so even a connection that sends nothing is
      // seen by the tests that expect none.
      ++accepted_;
      held_.push_back(c);
      // With an empty reply the connection stays open and unanswered until the destructor, which
      // is what makes a caller run into its time-out.
      if (reply_.empty()) continue;
      std::string request;
      char buffer[4096];
      // Reads up to the blank line that ends the headers; a request body is not waited for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      // Without MSG_NOSIGNAL, a client that has already hung up could end the whole test process
      // with SIGPIPE.
      send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::thread thread_;
};

TEST_F(HttpMethods, ACallToAServerThatNeverAnswersEndsAtTheTimeOut) {
  TRawHttpServer silent("127.0.0.1", "");
  Settings("HTTP_TIMEOUT=1\r\n");
  for (TKuvMethodProc method : {&HttpGet, &HttpPost}) {
    uint64_t start = GetTickCount64();
    std::string error = Error(method, {{"url", Url("/", silent.Port())}, {"data", "x"}});
    EXPECT_NE(error, "(no error)");
    EXPECT_LT(GetTickCount64() - start, 5000u) << error;  // not the 300 s a stalled transfer had
  }
  // One connection for each method: a call that timed out was not tried again.
  EXPECT_EQ(silent.Accepted(), 2);
}

TEST_F(HttpMethods, CallsBeyondTheMostThatMayWaitAreRefusedAtOnce) {
  TRawHttpServer silent("127.0.0.1", "");
  Settings("HTTP_TIMEOUT=3\r\nHTTP_MAX_CALLS=1\r\n");
  // Error catches the time-out exception inside the thread; one that escaped the thread function
  // would terminate the process.
  std::thread waiting([&] { Error(&HttpGet, {{"url", Url("/", silent.Port())}}); });
  // The slot is taken before the client connects, so an accepted connection proves that the only
  // slot is in use.
  ASSERT_TRUE(PollUntil([&] { return silent.Accepted() == 1; }));
  uint64_t start = GetTickCount64();
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/echo")}}),
            "Servidor ocupado: o limite de 1 chamadas HTTP simultâneas está atingido ([KUVSYSTEM] HTTP_MAX_CALLS)"_w);
  // Well under the 3 seconds of the waiting call, which shows that the second one was refused and
  // did not queue.
  EXPECT_LT(GetTickCount64() - start, 1000u);
  // The first call has to run into its time-out and give its slot back before the next one can
  // pass.
  waiting.join();
  EXPECT_EQ(Get("/echo"), "GET||application/json||");  // the slot is free again
}

TEST_F(HttpMethods, DeniedNetworksAreRefusedBeforeAnyByteIsSentOnEveryHop) {
  TRawHttpServer denied("127.0.0.2", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const std::string target = "http://127.0.0.2:" + std::to_string(denied.Port()) + "/";
  // Built after the denied listener, because its Location header carries that listener's port.
  TRawHttpServer redirecting("127.0.0.1", "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
  ASSERT_NE(denied.Port(), 0) << "127.0.0.2 cannot be listened on";
  EXPECT_EQ(Call(&HttpGet, {{"url", target}}).At(0, "data").ToString(), "ok");  // allowed by the setting
  EXPECT_EQ(denied.Accepted(), 1);

  // Written directly, since Settings would put its own HTTP_DENY line in front.
  WriteFileAtomic(serverFolder_ / "kuvserver.ini", "[KUVSYSTEM]\r\nHTTP_DENY=127.0.0.2/32\r\n");
  // The same IPv4 address written as an IPv6 one; the IPv4 entry in the list must match it too.
  const std::string viaMapped = "http://[::ffff:127.0.0.2]:" + std::to_string(denied.Port()) + "/";
  EXPECT_EQ(Error(&HttpGet, {{"url", target}}), std::string("URL não permitida: "_w) + target);
  EXPECT_EQ(Error(&HttpPost, {{"url", viaMapped}, {"data", "x"}}), std::string("URL não permitida: "_w) + viaMapped);
  // The first hop is allowed and answers once; the error names the redirect's target, not the URL
  // the caller gave.
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/", redirecting.Port())}}), std::string("URL não permitida: "_w) + target);
  EXPECT_EQ(redirecting.Accepted(), 1);
  EXPECT_EQ(denied.Accepted(), 1);  // none of the refused calls reached it
}

// Without a setting the server's own loopback services are out of reach,
// however the address is written; nothing reaches the listener.
TEST_F(HttpMethods, LoopbackIsDeniedByDefault) {
  TRawHttpServer local("127.0.0.1", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ASSERT_NE(local.Port(), 0);
  // The fixture's constructor has already written a file that permits loopback; only without it
  // does the built-in list apply.
  std::remove((serverFolder_ / "kuvserver.ini").c_str());
  const std::string port = std::to_string(local.Port());
  // Five spellings that lead to this machine, among them a name that must be resolved and the
  // short form 127.1. The refusal quotes the URL as it was written.
  for (const std::string host : {"127.0.0.1", "localhost", "0.0.0.0", "[::ffff:127.0.0.1]", "127.1"}) {
    const std::string url = "http://" + host + ":" + port + "/";
    EXPECT_EQ(Error(&HttpGet, {{"url", url}}), std::string("URL não permitida: "_w) + url);
    EXPECT_EQ(Error(&HttpPost, {{"url", url}, {"data", "x"}}), std::string("URL não permitida: "_w) + url);
  }
  EXPECT_EQ(local.Accepted(), 0);
}

TEST_F(HttpMethods, AClosedPortGivesTheSameTextAsOneThatNeverAnswersAConnection) {
  int port = 0;
  {
    TRawHttpServer gone("127.0.0.1", "");
    // The listener is closed at the end of this block, so its port is one on which nothing listens
    // any more.
    port = gone.Port();
  }
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/", port)}}),
            std::string("Não foi possível conectar a 127.0.0.1:"_w) + std::to_string(port));
}

TEST(HttpSettings, DefaultsComeFromTheServerWorkersAndTheLinkLocalNetworks) {
  ScratchFolder folder;
  // The folder holds no settings file yet, so each value is a default; 60 seconds become 60000 ms.
  THttpSettings defaults = ReadHttpSettings(folder.Path() + "/");
  EXPECT_EQ(defaults.MaxBytes, TRESTClient::DefaultMaxBytes);
  EXPECT_EQ(defaults.TimeoutMs, 60000);
  EXPECT_EQ(defaults.MaxCalls, DefaultServerWorkers() / 2);
  EXPECT_EQ(defaults.Deny, "127.0.0.0/8;0.0.0.0/8;::1/128;::/128;169.254.0.0/16;fe80::/10");
  WriteFileAtomic(folder / "kuvserver.ini", "[SERVER]\r\nWORKERS=3\r\n[KUVSYSTEM]\r\nHTTP_TIMEOUT=5\r\nHTTP_DENY=\r\n");
  THttpSettings set = ReadHttpSettings(folder.Path() + "/");
  EXPECT_EQ(set.TimeoutMs, 5000);
  // Half of 3 workers, rounded down, gives 1.
  EXPECT_EQ(set.MaxCalls, 1);
  EXPECT_EQ(set.Deny, "");
}

}  // namespace
}  // namespace kuv
