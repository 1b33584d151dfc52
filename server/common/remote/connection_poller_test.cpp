// The connection poller over loopback, serving with the tests' own routine:
// links their clients closed give their room to new ones, only links whose
// clients wait on them count against their address, and a held answer the
// client never takes does not keep its connection.
#include "server/common/remote/connection_poller.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/package_format.h"
#include "server/common/remote/package_test_util.h"
#include "server/common/remote/raw_client_for_tests.h"

namespace kuv {
namespace poller_test {

using namespace package_test;
using namespace raw_client;

// A whole call of that method with an empty context and no parameters.
std::string CallBytes(const std::string& method) {
  return "KUV1" + I32(1002) + I32(132) + HandHeader(1, method, 2, 0, 0, 0, 0, false) + I32(1003) + I32(0) +
         I32(1004);
}

void Send(TTcpLink& link, const std::string& bytes) {
  send(link.Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Polls until the condition holds (at most 15 s: a loaded machine may hold
// the poller's threads back for seconds).
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 1500; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

class ConnectionPollerTest : public ::testing::Test {
 protected:
  void Start(TPollerSettings settings, TConnectionPoller::TServe serve) {
    poller_ = std::make_unique<TConnectionPoller>(
        listener_, settings, std::move(serve), [this](const std::string&, const std::string& message) {
          std::lock_guard<std::mutex> hold(lock_);
          failures_.push_back(message);
        });
  }
  std::vector<std::string> Failures() {
    std::lock_guard<std::mutex> hold(lock_);
    return failures_;
  }

  TTcpListener listener_{0};
  std::unique_ptr<TConnectionPoller> poller_;
  std::mutex lock_;
  std::vector<std::string> failures_;
};

// Every worker busy, so that no close is read: a link its client closed
// still counts, and a cap would turn the next connection away, or close a
// live idle one to make room, were the closed one not found first.
TEST_F(ConnectionPollerTest, LinksTheirClientsClosedGiveWayBeforeACapTurnsAConnectionAway) {
  struct Case {
    const char* Cap;
    int32_t PerAddress, Max;
    bool Receipt;  // answers have a receipt to come, which the closing client sends before it closes
  };
  for (const Case& c : {Case{"one address", 3, 1000, false}, Case{"the server", 0, 3, false},
                        Case{"the server, the receipt sent before the close", 0, 3, true}}) {
    SCOPED_TRACE(c.Cap);
    TPollerSettings settings;
    settings.Workers = 1;
    settings.MaxConnectionsPerAddress = c.PerAddress;
    settings.MaxConnections = c.Max;
    std::atomic<int> served{0};
    std::atomic<bool> busy{false}, release{false};
    std::atomic<int> refusals{0};
    Start(settings, [&](TServerConn&, TFramedRequest request, TConnRefusal refusal) {
      if (refusal != crNone) ++refusals;
      if (request.Header.MethodName() == "teste.espera") {
        busy = true;
        while (!release) Sleep(5);
      }
      ++served;
      return TServed::Watch(c.Receipt);
    });
    // The live one has waited longest: it is the one an eviction would pick.
    TTcpLink live = ConnectRaw(listener_.Port());
    Send(live, CallBytes("teste.eco"));
    ASSERT_TRUE(Eventually([&] { return served == 1; }));
    TTcpLink closing = ConnectRaw(listener_.Port());
    Send(closing, CallBytes("teste.eco"));
    ASSERT_TRUE(Eventually([&] { return served == 2; }));
    TTcpLink holding = ConnectRaw(listener_.Port());
    Send(holding, CallBytes("teste.espera"));
    ASSERT_TRUE(Eventually([&] { return busy.load(); }));
    if (c.Receipt) Send(closing, std::string(kReceipt));
    closing.Close();
    Sleep(50);

    TTcpLink next = ConnectRaw(listener_.Port());
    ASSERT_TRUE(Eventually([&] { return poller_->Counts().Accepted == 4; }));
    EXPECT_EQ(poller_->Counts().Refused, 0);
    EXPECT_EQ(poller_->Counts().Evicted, 0);
    EXPECT_FALSE(Closed(live.Handle()));
    release = true;
    Send(next, CallBytes("teste.eco"));
    EXPECT_TRUE(Eventually([&] { return served == 4; }));
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(poller_->Open(), 3);
    EXPECT_EQ(Failures(), std::vector<std::string>{});
    poller_.reset();
  }
}

// Two workers, so that closes are read at once.
TEST_F(ConnectionPollerTest, OnlyLinksWhoseClientsWaitOnThemCountAgainstTheirAddress) {
  TPollerSettings settings;
  settings.Workers = 2;
  settings.MaxConnectionsPerAddress = 2;
  std::mutex lock;
  std::vector<std::pair<std::string, TConnRefusal>> calls;
  Start(settings, [&](TServerConn&, TFramedRequest request, TConnRefusal refusal) {
    std::lock_guard<std::mutex> hold(lock);
    calls.emplace_back(request.Header.MethodName(), refusal);
    return refusal == crNone ? TServed::Watch(true) : TServed::Close();
  });
  // Served, and the worker back to waiting.
  auto served = [&](size_t count) {
    return Eventually([&] {
      std::lock_guard<std::mutex> hold(lock);
      return calls.size() == count && poller_->IdleWorkers() == 2;
    });
  };
  // Back from its answer, with its receipt still to come, a link holds no place.
  TTcpLink answered = ConnectRaw(listener_.Port());
  Send(answered, CallBytes("teste.um"));
  ASSERT_TRUE(served(1));
  TTcpLink second = ConnectRaw(listener_.Port()), third = ConnectRaw(listener_.Port());
  ASSERT_TRUE(Eventually([&] { return poller_->Counts().Accepted == 3; }));
  EXPECT_EQ(poller_->Counts().Refused, 0);

  // Its next request takes a place again: there is none, and it is refused.
  Send(answered, std::string(kReceipt) + CallBytes("teste.dois"));
  ASSERT_TRUE(served(2));
  EXPECT_TRUE(Eventually([&] { return Closed(answered.Handle()); }));

  // Answered, the second makes room for a fourth, whose call is served.
  Send(second, CallBytes("teste.tres"));
  ASSERT_TRUE(served(3));
  TTcpLink fourth = ConnectRaw(listener_.Port());
  Send(fourth, CallBytes("teste.quatro"));
  ASSERT_TRUE(served(4));
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, TConnRefusal>>{
                       {"teste.um", crNone}, {"teste.dois", crAddressFull}, {"teste.tres", crNone},
                       {"teste.quatro", crNone}}));
  EXPECT_EQ(poller_->Counts().Refused, 1);
  EXPECT_EQ(poller_->Open(), 3);
  EXPECT_FALSE(Closed(third.Handle()));
  poller_.reset();
}

// The answer falls due while the socket has no room: the client has read
// nothing of what came before.
TEST_F(ConnectionPollerTest, AHeldAnswerTheClientNeverTakesClosesItsConnectionAfterTheRequestTimeOut) {
  TPollerSettings settings;
  settings.RequestTimeout = 300;
  std::atomic<bool> held{false}, resumed{false};
  Start(settings, [&](TServerConn& conn, TFramedRequest, TConnRefusal) {
    const std::string piece(65536, 'r');
    while (send(conn.Handle(), piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    held = true;
    return TServed::Hold(std::chrono::milliseconds(50), [&](TServerConn&) {
      resumed = true;
      return TServed::Close();
    });
  });
  TTcpLink link = ConnectRaw(listener_.Port());
  Send(link, CallBytes("teste.retido"));
  ASSERT_TRUE(Eventually([&] { return held.load(); }));
  // The poller tells of the close after it has closed, so wait for both.
  ASSERT_TRUE(Eventually([&] { return poller_->Open() == 0 && !Failures().empty(); }));
  EXPECT_FALSE(resumed);
  EXPECT_EQ(Failures(), std::vector<std::string>{std::string("resposta retida não aceita pelo cliente em 1 s"_w)});
}

}  // namespace poller_test
}  // namespace kuv
