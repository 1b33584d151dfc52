#include "server/system/http_methods.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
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
      close(pipeFds[1]);
      execlp("python3", "python3", HTTP_TEST_SERVER, folder_->Path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[0]);
    serverInput_ = pipeFds[1];
    ASSERT_TRUE(PollUntil([] { return FileExists(*folder_ / "ports"); }));
    std::istringstream ports(ReadFileBytes(*folder_ / "ports"));
    ports >> plain_ >> other_ >> secure_;
  }
  static void TearDownTestSuite() {
    close(serverInput_);
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    delete folder_;
  }

  static std::string Url(const std::string& path, int port = plain_, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
  }
  TTestRows Call(TKuvMethodProc routine, TTestValues values) {
    return CallMethod(routine, serverFolder_.Path() + "/", std::move(values));
  }
  std::string Error(TKuvMethodProc routine, TTestValues values) {
    try {
      Call(routine, std::move(values));
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no error)";
  }
  std::string Get(const std::string& path) { return Call(&HttpGet, {{"url", Url(path)}}).At(0, "data").ToString(); }

  static inline ScratchFolder* folder_ = nullptr;
  static inline pid_t server_ = -1;
  static inline int serverInput_ = -1;
  static inline int plain_ = 0, other_ = 0, secure_ = 0;
  ScratchFolder serverFolder_;
};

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
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/loop")}}), "HTTP/1.1 302 Found:de novo 3");
  EXPECT_EQ(Get("/count/loop"), "3");
  EXPECT_EQ(Get("/busy"), "pronto");  // two 302 without Location, each waited for
  EXPECT_EQ(Get("/count/busy"), "3");
}

TEST_F(HttpMethods, CredentialsFollowARedirectOnlyToTheSameOrigin) {
  const std::string headers = "Authorization: Bearer segredo\r\nCookie: s=1\r\nProxy-Authorization: Basic eA==\r\nX-Teste: um";
  auto get = [&](int port) {
    return Call(&HttpGet, {{"url", Url("/to/" + std::to_string(port))}, {"headers", headers}}).At(0, "data").ToString();
  };
  EXPECT_EQ(get(plain_), "Bearer segredo|s=1|Basic eA==|um");
  EXPECT_EQ(get(other_), "|||um");
}

TEST_F(HttpMethods, RefusesOtherSchemesBadHeadersLargeBodiesAndUntrustedCertificates) {
  const std::string reached = Get("/count/echo");
  EXPECT_EQ(Error(&HttpGet, {{"url", "ftp://127.0.0.1/x"}}), "URL não permitida: ftp://127.0.0.1/x"_w);
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/ftp")}}), "URL não permitida: ftp://127.0.0.1/x"_w);
  EXPECT_EQ(Error(&HttpGet, {{"url", "file:///etc/passwd"}}), "URL não permitida: file:///etc/passwd"_w);
  for (const char* headers : {"X-Teste: a\r\nX:", "X-Teste: a\nHost: b", "Host: outro", "content-length: 5",
                              "Transfer-Encoding: chunked", "Sem dois pontos", ": vazio"}) {
    std::string error = Error(&HttpPost, {{"url", Url("/echo")}, {"data", "x"}, {"headers", headers}});
    EXPECT_EQ(error.rfind("Cabeçalho HTTP inválido: "_w, 0), 0u) << error;
  }
  EXPECT_EQ(Get("/count/echo"), reached);  // no bad request reached the server

  EXPECT_EQ(Get("/big").size(), 2000u);
  WriteFileAtomic(serverFolder_ / "kuvserver.ini", "[KUVSYSTEM]\r\nHTTP_MAX_BYTES=1000\r\n");
  EXPECT_EQ(Error(&HttpGet, {{"url", Url("/big")}}), "Resposta HTTP excede 1000 bytes");

  std::string tls = Error(&HttpGet, {{"url", Url("/echo", secure_, "https")}});
  EXPECT_NE(tls.find("certificate"), std::string::npos) << tls;
}

TEST_F(HttpMethods, AClientKeepsOneConnectionPerServerAndPort) {
  TRESTClient client;
  std::string response;
  client.Get(Url("/echo"), false, response, 300000);
  client.Get(Url("/moved"), false, response, 300000);
  EXPECT_EQ(client.ConnectionsOpened(), 1);
  client.Get(Url("/echo", other_), false, response, 300000);
  EXPECT_EQ(client.ConnectionsOpened(), 2);
  TRESTClient based(Url(""));
  based.Post("/echo", "corpo", response, "text/plain");
  EXPECT_EQ(response, "POST||text/plain|gzip|corpo");
}

}  // namespace
}  // namespace kuv
