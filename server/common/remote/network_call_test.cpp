// Remote calls outside the server: over loopback against the package server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/text/cp1252.h"
#include "server/common/process/process_context_text.h"
#include "server/common/process/process_info.h"
#include "server/common/remote/block_compression.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/session_context.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/network_call.h"
#include "server/common/remote/package_test_util.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/common/remote/remote_error.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

using namespace remote_test;
using package_test::HandHeader;
using package_test::I32;

// A socket listening on a port of the loopback that the system picks.
int ListenOnLoopback(uint16_t& port) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The braces above left sin_port at 0, which asks the system for a free port, so tests need no
  // fixed number that another program could hold.
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  socklen_t length = sizeof address;
  // After bind only the socket knows which port it got; getsockname reads it back in network byte
  // order, hence the ntohs.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// Passes one connection through to the server, keeping what each side sent.
class TTapProxy {
 public:
  explicit TTapProxy(uint16_t serverPort) : server_port_(serverPort), listener_(ListenOnLoopback(port_)) {
    // Started in the body, when the listener and its port are ready. A client may connect even
    // before the thread reaches accept, because the socket is already listening and the connection
    // waits in its queue.
    pump_ = std::thread([this] { Pump(); });
  }
  ~TTapProxy() {
    // Wakes a Pump still waiting in accept when no client ever came. The descriptor is closed only
    // after the join, so the thread cannot be left using a number the system has given to
    // something else.
    shutdown(listener_, SHUT_RDWR);
    Finish();
    close(listener_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Waits for the conversation's end.
  void Finish() {
    // A test calls this before it looks at the bytes and the destructor calls it again; the
    // joinable check makes the second call do nothing.
    if (pump_.joinable()) pump_.join();
  }

  // Appended by the pump thread without a lock. Read them only after Finish, whose join makes the
  // thread's writes visible to the test.
  std::string FromClient, FromServer;

 private:
  void Pump() {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server_port_);
    connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    // Twenty seconds without a byte from either side make poll return 0 and end the relay, so a
    // conversation that hangs cannot hold the test for good.
    for (bool open = true; open && poll(fds, 2, 20000) > 0;) {
      for (int side = 0; side < 2 && open; ++side) {
        // A hang-up or an error sets revents too, even without POLLIN; the read below then gives 0
        // or -1 and ends the loop.
        if (!fds[side].revents) continue;
        char buffer[65536];
        ssize_t got = read(fds[side].fd, buffer, sizeof buffer);
        if (got <= 0) {
          open = false;
          break;
        }
        (side == 0 ? FromClient : FromServer).append(buffer, static_cast<size_t>(got));
        // 1 - side is the other end: what the client (0) sent goes to the server (1) and the
        // reverse. The bytes are recorded first, so the texts also hold a piece whose forwarding
        // failed.
        if (write(fds[1 - side].fd, buffer, static_cast<size_t>(got)) != got) open = false;
      }
    }
    close(client);
    close(server);
  }

  uint16_t server_port_;
  // Must stay declared before listener_: members are initialized in this order, and listener_'s
  // initializer stores the chosen port here. The other way round, the "= 0" would wipe it out.
  uint16_t port_ = 0;
  int listener_;
  std::thread pump_;
};

// Takes one call and confirms its request; then, instead of answering,
// sends Ending (when not empty) and waits for the client to go, or breaks
// the link at once.
class TEndingServer {
 public:
  explicit TEndingServer(std::string ending) : ending_(std::move(ending)), listener_(ListenOnLoopback(port_)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TEndingServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[65536];
    // got starts at 1 only to enter the loop. The end is looked for in all bytes gathered so far,
    // so a marker split between two reads is still recognised.
    for (ssize_t got = 1; got > 0 && !request.ends_with(I32(1004));) {
      got = read(client, buffer, sizeof buffer);
      if (got > 0) request.append(buffer, static_cast<size_t>(got));
    }
    // The receipt lets the client finish sending its request and go on to wait for an answer; the
    // ending follows in the same write, so it may already be there when that wait begins.
    std::string reply = "RECVOK" + ending_;
    // With an empty ending the reading is skipped and the link closes at once. Otherwise it stays
    // open until the client goes, so that the client meets the ending itself and not a broken
    // link.
    if (write(client, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size()) && !ending_.empty())
      while (read(client, buffer, sizeof buffer) > 0) {
      }
    close(client);
  }

  std::string ending_;
  // Declared before listener_ for the same reason as in TTapProxy: listener_'s initializer fills
  // it in.
  uint16_t port_ = 0;
  int listener_;
  std::thread thread_;
};

// The process's context names a session for a scope: its calls go as they
// are, with no login (through a proxy of one connection, say).
class TCallerSession {
 public:
  // The key is put into an empty context, so nothing the process's context held before is kept;
  // the destructor leaves the context empty rather than bringing the old text back.
  explicit TCallerSession(const std::string& key) { Write(WithSessionKey({}, key)); }
  ~TCallerSession() { Write({}); }
  // A copy's destructor would clear the context while the first object still counts on its
  // session.
  TCallerSession(const TCallerSession&) = delete;
  TCallerSession& operator=(const TCallerSession&) = delete;

 private:
  static void Write(const std::string& text) {
    TProcessInfoStream block;
    WriteProcessContextText(block, text);
  }
};

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(NetworkCall, TheRequestFollowsTheLayoutAndTheRowsComeBack) {
  TTestServer server;
  // The process's context, a tag bag: count, then each name and value with its length.
  const std::string context = I32(1) + I32(7) + "usuario" + I32(5) + "maria";
  {
    TProcessInfoStream block;
    WriteProcessContextText(block, context);
  }
  std::vector<std::string> names{"NOME", "VALOR"};
  std::vector<Variant> values{Variant("ana"), Variant(5)};
  auto result = KuvCall("vendas:teste.eco", names, values, server.Address());

  std::vector<TTestHandler::TRequest> requests = server.Handler.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const TTestHandler::TRequest& request = requests[0];
  EXPECT_EQ(request.Header.RequestNumber(), result->RequestNumber());
  // The request number is not known beforehand, so it is taken from the result; the other header
  // fields are written out by hand and compared byte for byte.
  std::string expected = HandHeader(result->RequestNumber(), "teste.eco", 7, 0, 0, 0, 0, true);
  EXPECT_EQ(std::string(request.Header.Bytes().begin(), request.Header.Bytes().end()), expected);
  EXPECT_EQ(request.Context, context) << "the session tag aside, the context as the process keeps it";
  // The test server names its sessions K1, K2 and so on, one for each login, so the number of
  // logins so far gives the key of the latest one.
  EXPECT_EQ(request.Session, "K" + std::to_string(server.Handler.Logins().size()));
  // version 1, flags 0 (the interface's own definitions are not sent), the data-source tag
  const std::string tag = "KUVREQUEST/DEFAULTDS/1.0";
  // The tag has 24 characters, so the list takes 4 + 4 + 24 + 4 + 6 = 42 bytes, and the prefix
  // with version, flags and length 2 + 4 + 42 = 48.
  std::string tags = I32(1) + I32(static_cast<int32_t>(tag.size())) + tag + I32(6) + "vendas";
  // The length 2 is given because the second byte is zero, where a plain literal would end.
  std::string prefix = std::string("\x01\x00", 2) + I32(static_cast<int32_t>(tags.size())) + tags;
  EXPECT_EQ(request.Parameters.substr(0, prefix.size()), prefix);

  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetValue("NOME").ToString(), "ana");
  EXPECT_EQ(result->Header().ResultKind(), 1);
  EXPECT_EQ(result->Header().Total(), 1);
  EXPECT_GE(result->ActivityId(), 0) << "outside the server the call is an activity";
  TProcessInfoStream block;
  // The context belongs to the process and not to this test, so it is emptied for the tests that
  // run after it.
  WriteProcessContextText(block, "");
}

TEST(NetworkCallSession, ThreadsCallingAtOnceLogInOnceAsTheSettingsUser) {
  TTestServer server;
  std::vector<Variant> values{Variant("ana")};
  std::vector<std::thread> threads;
  // The threads share values and server by reference, which holds because all of them are joined
  // before either goes out of scope.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { KuvCall("teste.eco", {}, values, server.Address()); });
  for (std::thread& t : threads) t.join();
  using TLogin = std::pair<std::string, std::string>;
  // Eight calls start with no session for this server; a single entry here means that the other
  // seven waited for or found the one login instead of making their own.
  EXPECT_EQ(server.Handler.Logins(), (std::vector<TLogin>{{"ana", "senha-da-ana"}}));
  std::vector<TTestHandler::TRequest> requests = server.Handler.Requests();
  ASSERT_EQ(requests.size(), 8u);
  for (const auto& r : requests) EXPECT_EQ(r.Session, "K1");
}

TEST(NetworkCallSession, ARefusedSessionLogsInAgainAndTheCallIsMadeOnceMore) {
  TTestServer server;
  std::vector<Variant> values{Variant("ana")};
  KuvCall("teste.eco", {}, values, server.Address());
  server.Handler.ExpireSessions();
  auto result = KuvCall("teste.eco", {}, values, server.Address());
  EXPECT_EQ(result->GetValue("NOME").ToString(), "ana");
  EXPECT_EQ(server.Handler.Logins().size(), 2u);
  // The refused attempt is recorded here and not among the requests, so the two requests below are
  // the first call and the repeated one, which carries the second login's key.
  EXPECT_EQ(server.Handler.Refused(), std::vector<std::string>{"K1"});
  std::vector<TTestHandler::TRequest> requests = server.Handler.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Session, "K2");
}

TEST(NetworkCallSession, TheLogoutEndsEachSessionAndTheNextCallLogsInAsTheUserThen) {
  TTestServer first, second;
  std::vector<Variant> values{Variant("ana")};
  KuvCall("teste.eco", {}, values, first.Address());
  KuvCall("teste.eco", {}, values, second.Address());
  LogoutClientSessions();
  for (TTestServer* server : {&first, &second}) {
    std::vector<TTestHandler::TRequest> requests = server->Handler.Requests();
    // One call and one logout for each server. Each server counts its own logins, so both sessions
    // are called K1 though they are different ones.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header.MethodName(), kLogoutMethod);
    EXPECT_EQ(requests[1].Session, "K1");
  }
  TClientSettingsScope bia([](TkuvClientSettings& settings) { settings.User = "bia"; });
  KuvCall("teste.eco", {}, values, first.Address());
  EXPECT_EQ(first.Handler.Logins().back().first, "bia");
  // Done while the servers still stand, as the session has to be ended with the server that gave
  // it; they are destroyed when the test returns.
  LogoutClientSessions();
}

TEST(NetworkCallSession, AContextThatIsNoTagBagCannotCarryTheSession) {
  TTestServer server;
  {
    TProcessInfoStream block;
    WriteProcessContextText(block, "usuario=maria");
  }
  std::vector<Variant> values{Variant("ana")};
  std::string text;
  try {
    KuvCall("teste.eco", {}, values, server.Address());
  } catch (const EkuvRemoteError& e) {
    text = e.what();
  }
  // Had the call raised nothing, text would still be empty and this search would fail, so the
  // missing error does not go unnoticed.
  EXPECT_NE(text.find("não é uma lista de marcas"_w), std::string::npos) << text;
  // The error comes before anything is sent: the handler has seen no request.
  EXPECT_TRUE(server.Handler.Requests().empty());
  TProcessInfoStream block;
  WriteProcessContextText(block, "");
}

TEST(NetworkCall, ALargeAnswerTravelsCompressedInPiecesOf10240Bytes) {
  TTestServer server;
  TTapProxy proxy(server.Server->Port());
  // The key is made for the real server's address although the call goes to the proxy's. With a
  // session in the context no login is made, which would use up the one connection the proxy
  // accepts.
  TCallerSession session(ClientSessionKey(server.Address(), {}));
  std::vector<Variant> values{Variant("ana"), Variant(60)};
  auto result = KuvCall("teste.grande", {}, values, proxy.Address());
  proxy.Finish();
  ASSERT_EQ(result->RecordCount(), 60);
  result->GoTo(59);
  // Row 59 is the last of the 60; 59 % 26 is 7, so its text is a thousand times "h".
  EXPECT_EQ(result->GetValue("TEXTO").ToString(), std::string(1000, 'a' + 59 % 26));

  size_t marker = proxy.FromServer.find(I32(1006));
  ASSERT_NE(marker, std::string::npos);
  // Behind the four bytes of the marker come the piece's length, again four bytes, and then its
  // compressed bytes.
  const auto* piece = reinterpret_cast<const uint8_t*>(proxy.FromServer.data() + marker + 4);
  int32_t length = GetInt32(piece);
  ASSERT_GT(length, 1);
  ASSERT_LT(length, 10240) << "compressed";
  std::vector<uint8_t> decoded(kMaxBlockInput);
  // Only the first piece is looked at. Sixty rows with texts of 1000 characters are far more than
  // one piece holds, so this one must be full.
  EXPECT_EQ(DecompressBlock({piece + 4, static_cast<size_t>(length)}, decoded), 10240u);
}

TEST(NetworkCall, KeepAlivesFlowWhileASlowCallRuns) {
  TTestServer server(50);
  TTapProxy proxy(server.Server->Port());
  TCallerSession session(ClientSessionKey(server.Address(), {}));
  std::vector<Variant> values{Variant("ana"), Variant(400)};
  std::vector<Variant> row;
  ASSERT_TRUE(KuvCallValues("teste.lento", {}, values, row, proxy.Address()));
  proxy.Finish();
  EXPECT_EQ(row[1].ToInt(), 400);
  size_t probes = Occurrences(proxy.FromServer, "KUVF");
  EXPECT_GE(probes, 3u);
  // The proxy saw both directions, so the client's replies can be counted against the server's
  // probes; Finish has made sure that the last ones are in.
  EXPECT_EQ(Occurrences(proxy.FromClient, I32(1007)), probes) << "each probe answered";
}

TEST(NetworkCall, AnErrorAnswerOrARefusedAnswerRaisesItsText) {
  struct Case {
    const char* Method;
    const char* Text;
  };
  const Case cases[] = {
      {"teste.erro", "falhou: ana"},
      // Only a handoff inside a process may name shared files.
      {"teste.arquivos", "Erro chamando teste.arquivos:Invalid shared file name in recordset stream"},
  };
  TTestServer server;
  std::vector<Variant> values{Variant("ana")};
  for (const Case& c : cases) {
    try {
      KuvCall(c.Method, {}, values, server.Address());
      ADD_FAILURE() << c.Method;
    } catch (const EkuvRemoteError& e) {
      EXPECT_EQ(e.Message(), c.Text) << c.Method;
    }
  }
}

TEST(NetworkCall, AnUnreachableServerGivesTheTransportsReason) {
  TNetworkCallLimits saved = NetworkCallLimits();
  // Keeps trying for 300 ms with pauses of 50 ms instead of the usual 15 seconds. The limits hold
  // for the whole process, so the saved ones are put back at the end.
  SetNetworkCallLimits(TNetworkCallLimits{300, 100, 50});
  TkuvClientRecordset call;
  call.SetDefinitionName("127.0.0.1:1@teste.eco");
  // A client recordset keeps the failure in its ErrorText and does not throw; KuvCall below turns
  // the same failure into an exception.
  call.Execute(*Params("teste.eco", "ana", 1));
  EXPECT_EQ(call.ErrorText(), "Erro chamando teste.eco:" + std::string("Não foi possível contectar a 127.0.0.1:1"_w));
  EXPECT_TRUE(call.HasError());
  EXPECT_EQ(call.PendingCalls(), 0);

  std::vector<Variant> values{Variant("ana")};
  EXPECT_THROW(KuvCall("teste.eco", {}, values, "127.0.0.1:1"), EkuvRemoteError);
  SetNetworkCallLimits(saved);
}

TEST(NetworkCall, ReadingALargeAnswerReportsItsProgressFromTheReader) {
  TTestServer server;
  auto params = Params("teste.grande", "ana", 300);
  TkuvRecordset result;
  TkuvCallHeader header;
  header.SetMethodName("teste.grande");
  TRemoteCallArgs args;
  args.ServerAddress = server.Address();
  std::vector<int32_t> reading;  // what the reader told, in order
  args.Progress = [&](TkuvPackageReader* reader, int32_t percent, bool&) {
    // The event also comes without a reader, as when the package reports that it is still waiting
    // for bytes; only the reader's own percentages are gathered.
    if (reader) reading.push_back(percent);
  };
  std::string errorText;
  ExecuteCall(args, header, *params, result, errorText);
  ASSERT_EQ(errorText, "");
  ASSERT_EQ(result.RecordCount(), 300);
  ASSERT_FALSE(reading.empty());
  // The rows are the stream's part from 30 to 90 percent.
  EXPECT_GE(std::count_if(reading.begin(), reading.end(), [](int32_t p) { return p > 30 && p < 90; }), 2)
      << ::testing::PrintToString(reading);
  EXPECT_EQ(reading.back(), 100);
  EXPECT_FALSE(result.OnProgress()) << "the recordset keeps no event of the reader it outlives";
}

TEST(NetworkCall, AnAnswerLateBeyondTIMEOUTEndsTheCallWithTheTimeOutText) {
  TTestServer server(50);
  // The call is asked to take 1500 against a TIMEOUT of 300, so the client gives up long before an
  // answer could come.
  TClientSettingsScope shortWait([](TkuvClientSettings& settings) { settings.Timeout = 300; });
  TkuvClientRecordset call;
  call.SetDefinitionName(server.Address() + "@teste.lento");
  call.Execute(*Params("teste.lento", "ana", 1500));
  EXPECT_EQ(call.ErrorText(), "Erro chamando teste.lento:" + std::string(kAnswerTimeoutText));
  EXPECT_EQ(call.Header().ResultKind(), 2);
}

TEST(NetworkCall, AServerThatEndsTheCallOrALinkThatBreaksWhileWaitingGivesNoConnection) {
  // Faults would show as the time-out text instead.
  TClientSettingsScope shortWait([](TkuvClientSettings& settings) { settings.Timeout = 3000; });
  // The server below takes one connection and cannot answer a login, so the calls need a session
  // beforehand; it never looks at the key.
  TCallerSession session("K1");
  for (const std::string ending : {"KUVC", ""}) {
    // Each ending gets a new server, and with it a new port, since a server handles one connection
    // only.
    TEndingServer server(ending);
    TkuvClientRecordset call;
    call.SetDefinitionName(server.Address() + "@teste.eco");
    call.Execute(*Params("teste.eco", "ana", 1));
    EXPECT_EQ(call.ErrorText(), "Erro chamando teste.eco:" + std::string(kNoConnectionText)) << ending;
  }
}

}  // namespace
}  // namespace kuv
