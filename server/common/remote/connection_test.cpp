#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "platform/core/exception.h"
#include "platform/os/threads.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/connection_pool.h"
#include "server/common/remote/tcp_link.h"
#include "server/common/remote/tcp_listener.h"

namespace kuv {
namespace {

std::string Address(const TTcpListener& listener) { return "127.0.0.1:" + std::to_string(listener.Port()); }

// A port nothing listens on (the listener that had it is gone).
uint16_t ClosedPort() { return TTcpListener(0).Port(); }

std::string ReadSome(TCustomConn& conn, int64_t count) {
  std::string text(static_cast<size_t>(count), '\0');
  int64_t n = conn.Read(text.data(), count);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

TEST(ConnectionTest, RefusedConnectionRaisesAndHoldsNothing) {
  std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
  for (const std::string& bad : {address, std::string("127.0.0.1:notaport"), std::string("no-such-host.invalid")}) {
    try {
      TClientConn conn(bad, TClientConn::kModeCall);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "N\xE3o foi poss\xEDvel contectar a " + bad);
    }
  }
}

TEST(ConnectionTest, TransfersTimeOutsAndBrokenLinks) {
  TTcpListener listener(0);
  TClientConn client(Address(listener), TClientConn::kModeCall);
  std::unique_ptr<TServerConn> server = listener.Accept(5000);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->Peer(), "127.0.0.1");
  EXPECT_TRUE(client.Connected());

  EXPECT_EQ(client.SetConnTimeout(50), 30000);  // the previous time-out
  char byte;
  EXPECT_EQ(client.Read(&byte, 1), kConnTimedOut);
  EXPECT_EQ(client.Write("", 0), 0);  // the link is sound
  EXPECT_EQ(client.Write("ping", 4), 4);
  EXPECT_EQ(ReadSome(*server, 4), "ping");
  EXPECT_EQ(server->Write("pong!", 5), 5);
  EXPECT_EQ(ReadSome(client, 100), "pong!");

  server.reset();  // the server closes
  Sleep(20);
  EXPECT_EQ(client.Write("", 0), kConnBroken);
  EXPECT_EQ(client.Read(&byte, 1), kConnBroken);
  EXPECT_EQ(client.Write("x", 1), kConnBroken);  // stays broken: no silent new link

  client.Reconnect(0);  // the next transfer opens a new link
  EXPECT_EQ(client.Write("again", 5), 5);
  server = listener.Accept(5000);
  ASSERT_TRUE(server);
  EXPECT_EQ(ReadSome(*server, 5), "again");

  client.Disconnect();
  EXPECT_EQ(client.Read(&byte, 1), 0);  // no connection: nothing moves
  EXPECT_EQ(client.Write("x", 1), 0);
  EXPECT_EQ(client.SetConnTimeout(10), 0);
  EXPECT_EQ(client.Seek(10, SeekOrigin::Begin), 0);
  EXPECT_THROW(client.SetSize(1), Exception);
}

// The socket keeps the receive time-out of the last read that waited: a read
// with another one must wait its own, and one that may not wait, not at all.
TEST(ConnectionTest, EachReadWaitsItsOwnTime) {
  TTcpListener listener(0);
  std::string error;
  TTcpLink client = TTcpLink::Connect({"127.0.0.1", listener.Port()}, 5000, error);
  std::unique_ptr<TServerConn> server = listener.Accept(5000);
  ASSERT_TRUE(server);
  char byte = 0;
  uint64_t start = GetTickCount64();
  EXPECT_EQ(client.Read(&byte, 1, 50), kConnTimedOut);
  EXPECT_GE(GetTickCount64() - start, 40u);
  start = GetTickCount64();
  EXPECT_EQ(client.Read(&byte, 1, 0), kConnTimedOut);
  EXPECT_LT(GetTickCount64() - start, 40u);
  std::thread late([&] {
    Sleep(200);
    server->Write("x", 1);
  });
  EXPECT_EQ(client.Read(&byte, 1, 5000), 1);
  late.join();
  EXPECT_EQ(byte, 'x');
}

// A read told to wait for more than a few bytes (a receipt) is not ended by
// them: it ends with the bytes after them, at the peer's close, or at its
// time-out with what came; plain reads and the poller see any byte again.
TEST(ConnectionTest, AReadWaitsPastTheBytesItIsToldOf) {
  TTcpListener listener(0);
  std::string error;
  TTcpLink client = TTcpLink::Connect({"127.0.0.1", listener.Port()}, 5000, error);
  std::unique_ptr<TServerConn> server = listener.Accept(5000);
  ASSERT_TRUE(server);
  char bytes[64];
  auto readPast = [&](int32_t lowWater) {
    int64_t n = server->ReadOnceUnread(bytes, sizeof bytes, lowWater);
    return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
  };

  server->SetConnTimeout(100);
  client.Write("RECVOK", 6, 1000);
  uint64_t start = GetTickCount64();
  EXPECT_EQ(readPast(7), "RECVOK");  // at the time-out, with what came
  EXPECT_GE(GetTickCount64() - start, 80u);

  server->SetConnTimeout(5000);
  client.Write("RECVOK", 6, 1000);
  std::thread next([&] {
    Sleep(50);
    client.Write("KUV1\x01\x02\x03\x04", 8, 1000);
  });
  start = GetTickCount64();
  EXPECT_EQ(readPast(7), "RECVOKKUV1\x01\x02\x03\x04");  // one read: the receipt alone did not end it...
  EXPECT_LT(GetTickCount64() - start, 1000u);                // ...and the bytes after it did
  next.join();

  client.Write("x", 1, 1000);
  start = GetTickCount64();
  EXPECT_EQ(ReadSome(*server, 1), "x");  // a plain read wants any byte again
  EXPECT_LT(GetTickCount64() - start, 1000u);

  server->SetConnTimeout(20);
  EXPECT_EQ(readPast(7), "");  // times out with nothing, keeping the low water
  server->Watchable();
  client.Write("y", 1, 1000);
  pollfd ready{server->Handle(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 1000), 1);  // one byte makes a watched socket ready
  EXPECT_EQ(ReadSome(*server, 1), "y");

  server->SetConnTimeout(5000);
  client.Write("RECV", 4, 1000);
  client.Close();
  start = GetTickCount64();
  EXPECT_EQ(readPast(7), "RECV");  // the peer's close ends the wait
  EXPECT_LT(GetTickCount64() - start, 1000u);
}

TEST(ConnectionTest, PoolKeepsIdleConnectionsUpToItsSize) {
  TTcpListener listener(0);
  std::string address = Address(listener);
  EXPECT_EQ(ConnPoolSize(), 0);
  {
    TClientConn first(address, TClientConn::kModeCall);
  }
  {
    TClientConn second(address, TClientConn::kModeCall);
  }
  EXPECT_TRUE(listener.Accept(1000));
  EXPECT_TRUE(listener.Accept(1000));  // size 0: every use has its own link

  ConnSetPoolSize(1);
  {
    TClientConn first(address, TClientConn::kModeCall);
    first.SetConnTimeout(10);
    first.Write("a", 1);
  }
  std::unique_ptr<TServerConn> server = listener.Accept(1000);
  ASSERT_TRUE(server);
  EXPECT_EQ(ReadSome(*server, 1), "a");
  {
    TClientConn again(address, TClientConn::kModeCall);  // the kept link
    EXPECT_EQ(again.SetConnTimeout(10), 30000);          // with the default time-out again
    again.Write("b", 1);
    TClientConn locator(address, TClientConn::kModeLocator);  // another mode: a new link
  }
  EXPECT_EQ(ReadSome(*server, 1), "b");
  std::unique_ptr<TServerConn> other = listener.Accept(1000);
  EXPECT_TRUE(other);
  EXPECT_FALSE(listener.Accept(50));

  server.reset();  // the kept link dies while idle: it is not given out again
  Sleep(20);
  {
    TClientConn fresh(address, TClientConn::kModeCall);
    EXPECT_EQ(fresh.Write("c", 1), 1);
  }
  server = listener.Accept(1000);
  ASSERT_TRUE(server);
  EXPECT_EQ(ReadSome(*server, 1), "c");

  // Host names are case-insensitive: the link kept for one spelling serves another.
  const std::string named = "localhost" + address.substr(address.find(':'));
  for (const std::string& spelling : {named, std::string("LocalHost") + address.substr(address.find(':'))}) {
    TClientConn conn(spelling, TClientConn::kModeCall);
    EXPECT_EQ(conn.Write("d", 1), 1);
  }
  std::unique_ptr<TServerConn> byName = listener.Accept(1000);
  ASSERT_TRUE(byName);
  EXPECT_EQ(ReadSome(*byName, 2), "dd");
  EXPECT_FALSE(listener.Accept(50));
  ConnSetPoolSize(0);
}

// A link handed back with bytes its user never read (an answer that came
// late) is kept, but found busy when taken and never given out again: the
// next use opens a link of its own.
TEST(ConnectionTest, PoolGivesOutNoLinkWithUnreadBytes) {
  TTcpListener listener(0);
  std::string address = Address(listener);
  ConnSetPoolSize(1);
  std::unique_ptr<TServerConn> server;  // stays open: the link is not closed, only busy
  {
    TClientConn first(address, TClientConn::kModeCall);
    first.Write("a", 1);
    server = listener.Accept(1000);
    ASSERT_TRUE(server);
    EXPECT_EQ(ReadSome(*server, 1), "a");
    EXPECT_EQ(server->Write("late", 4), 4);
    Sleep(20);
  }
  {
    TClientConn next(address, TClientConn::kModeCall);
    EXPECT_EQ(next.Write("", 0), 0);  // a new link is sound
    EXPECT_EQ(next.Write("b", 1), 1);
    next.SetConnTimeout(50);
    char byte;
    EXPECT_EQ(next.Read(&byte, 1), kConnTimedOut);  // not the old link's "late"
  }
  std::unique_ptr<TServerConn> other = listener.Accept(1000);
  ASSERT_TRUE(other);
  EXPECT_EQ(ReadSome(*other, 1), "b");
  ConnSetPoolSize(0);
}

}  // namespace
}  // namespace kuv
