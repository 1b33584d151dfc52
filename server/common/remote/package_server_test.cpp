#include "server/common/remote/package_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/block_compression.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/connection_pool.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_test_util.h"
#include "server/common/remote/raw_client_for_tests.h"
#include "server/common/remote/tcp_link.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

using namespace package_test;
using namespace raw_client;

// The tests' recordset stand-in has the outline of a recordset stream, which
// the server follows to find where parameters end: version 1, no flags, no
// tags, the bytes as the data chunk, no index.
constexpr int32_t kRowsOverhead = 14;
std::string RowsStream(const std::string& bytes) {
  return std::string("\x01\x00", 2) + I32(0) + I32(static_cast<int32_t>(bytes.size())) + bytes + I32(0);
}
void SaveRows(TStream& stream, const std::string& bytes) {
  std::string framed = RowsStream(bytes);
  stream.WriteBuffer(framed.data(), static_cast<int64_t>(framed.size()));
}
std::string LoadRows(TStream& stream) {
  uint8_t head[10];
  stream.ReadBuffer(head, 10);
  int32_t size = GetInt32(head + 6);
  if (head[0] != 1 || GetInt32(head + 2) != 0 || size < 0 || size > (16 << 20)) throw Exception("bad test recordset");
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.ReadBuffer(bytes.data(), size);
  stream.ReadBuffer(head, 4);
  return bytes;
}

// The calls of the test server, by method name:
//   teste.eco     answers its parameters as one row
//   teste.grande  answers as many bytes as its parameters say
//   teste.lento   sleeps as many milliseconds as its parameters say, no data
//   teste.falha   fails while it runs
//   teste.retido  fails, its answer held back as many milliseconds as its parameters say
//   teste.recusa  is refused as it is read (its parameters are not taken)
class TTestCall : public IkuvPackageCall {
 public:
  TTestCall(std::string method, std::string parameters) : method_(std::move(method)), params_(std::move(parameters)) {}
  void Execute() override {
    if (method_ == "teste.falha") throw Exception(std::string("Falha na execução"_w));
    if (method_ == "teste.retido") throw Exception("Recusada");
    if (method_ == "teste.lento") Sleep(static_cast<uint32_t>(std::stoi(params_)));
    if (method_ == "teste.grande") {
      std::mt19937 random(1);
      rows_.resize(static_cast<size_t>(std::stoi(params_)));
      for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = static_cast<char>(i % 4096 < 3000 ? 'a' + i % 7 : random());
    }
    if (method_ == "teste.eco") rows_ = params_;
  }
  int32_t AnswerDelay() const override { return method_ == "teste.retido" ? std::stoi(params_) : 0; }
  void WriteAnswer(TkuvPackageAnswer& answer) override {
    if (method_ == "teste.lento")
      answer.WriteNoData();
    else
      answer.WriteRows(1, [&](TStream& s) { SaveRows(s, rows_); });
  }

 private:
  std::string method_;
  std::string params_;
  std::string rows_;
};

class TTestHandler : public IkuvPackageHandler {
 public:
  std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                               TStream* parameters) override {
    last_context = context;
    if (header.MethodName() == "teste.recusa") throw Exception(std::string("Parâmetros recusados"_w));
    return std::make_unique<TTestCall>(header.MethodName(), parameters ? LoadRows(*parameters) : "");
  }
  std::string LocatorQuery(const std::string& query) override { return "em:" + query; }
  // Each record's bytes after its command, as the file.
  std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string& requests) override {
    return WrittenAnswer([requests](TkuvPackageWriter& writer) {
      for (size_t at = 0; at < requests.size(); at += kFileRequestSize) {
        TMemoryStream file(requests.substr(at + 4, 8));
        writer.WriteFileReply(0, file, 8);
      }
    });
  }
  void ConnectionFailed(const std::string&, const std::string& message) override {
    std::lock_guard<std::mutex> hold(lock);
    failures.push_back(message);
  }

  std::string last_context;
  std::mutex lock;
  std::vector<std::string> failures;
};

// A connection that keeps a copy of every byte it carries.
class TTapConn : public TCustomConn {
 public:
  explicit TTapConn(TCustomConn& inner) : inner_(inner) {}
  int64_t Read(void* buffer, int64_t count) override {
    int64_t n = inner_.Read(buffer, count);
    if (n > 0) Received.append(static_cast<char*>(buffer), static_cast<size_t>(n));
    return n;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = inner_.Write(buffer, count);
    if (n > 0) Sent.append(static_cast<const char*>(buffer), static_cast<size_t>(n));
    return n;
  }
  void Reconnect(int32_t value) override {
    Reconnects.push_back(value);
    inner_.Reconnect(value);
  }
  int32_t SetConnTimeout(int32_t ms) override { return inner_.SetConnTimeout(ms); }
  void Lock() override {}
  void Unlock() override {}
  void Disconnect() override { inner_.Disconnect(); }

  std::string Sent;
  std::string Received;
  std::vector<int32_t> Reconnects;

 private:
  TCustomConn& inner_;
};

class PackageServerTest : public ::testing::Test {
 protected:
  // Probes every 50 ms unless told otherwise.
  void Start(TPackageServerSettings settings = Probing(50)) {
    server = std::make_unique<TkuvPackageServer>(handler, settings);
    address = "127.0.0.1:" + std::to_string(server->Port());
  }
  static TPackageServerSettings Probing(int32_t intervalMs) {
    TPackageServerSettings settings;
    settings.KeepAliveInterval = intervalMs;
    return settings;
  }
  void SetUp() override { Start(); }

  TPackageCallRequest Request(const std::string& method, const std::string& params, bool compression = false) {
    TPackageCallRequest r;
    r.Header.SetRequestNumber(4242);
    r.Header.SetMethodName(method);
    r.Header.SetVersion(2);
    r.Header.SetCompression(compression);
    r.Context = "contexto";
    r.Parameters = [params](TStream& s) { SaveRows(s, params); };
    r.AnswerTimeout = 20000;
    r.LoadRows = [this](TStream& s) { rows = LoadRows(s); };
    return r;
  }
  TPackageCallResult Call(TCustomConn& conn, const TPackageCallRequest& request) {
    TkuvPackage package(conn);
    return CallOverPackage(package, request);
  }
  TPackageCallResult Call(const TPackageCallRequest& request) {
    TClientConn conn(address, TClientConn::kModeCall);
    return Call(conn, request);
  }

  TTestHandler handler;
  std::unique_ptr<TkuvPackageServer> server;
  std::string address;
  std::string rows;
};

TEST_F(PackageServerTest, RequestAndAnswerFollowTheLayoutOnTheWire) {
  Start(Probing(10000));  // no probe comes between the request and its answer
  TClientConn client(address, TClientConn::kModeCall);
  TTapConn tap(client);
  TPackageCallResult result = Call(tap, Request("teste.eco", std::string("olá"_w)));
  EXPECT_EQ(rows, "olá"_w);
  EXPECT_EQ(handler.last_context, "contexto");
  EXPECT_EQ(result.Items, 1);
  EXPECT_EQ(result.KeepAlives, 0);

  const std::string request = HandHeader(4242, "teste.eco", 2, 0, 0, 0, 0, false);
  const std::string params = RowsStream(std::string("olá"_w));
  EXPECT_EQ(tap.Sent, "KUV1" + I32(1002) + I32(132) + request + I32(1003) + I32(8) + "contexto" + I32(1001) + params +
                          I32(1004) + "RECVOK");
  const std::string item = HandHeader(4242, "teste.eco", 2, 1, 0, 1, 1, false);
  EXPECT_EQ(tap.Received, "RECVOK" "KUV1" + I32(1002) + I32(132) + item + I32(1003) + I32(0) + I32(1001) + params +
                              I32(1005));
}

// A context stream handed over part read: the handler gets what remains of it.
TEST(PackageHandler, TheContextIsReadFromWhereItsStreamStands) {
  TTestHandler handler;
  TMemoryStream context("lido antescontexto");
  context.SetPosition(10);
  TkuvCallHeader header;
  header.SetMethodName("teste.eco");
  handler.ReadRequestFrom("127.0.0.1", header, context, nullptr);
  EXPECT_EQ(handler.last_context, "contexto");
}

TEST_F(PackageServerTest, AHeldAnswerWaitsWithoutItsWorkerAndItsConnectionServesOn) {
  TPackageServerSettings settings = Probing(5000);
  settings.Workers = 1;
  Start(settings);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  std::string held, after;
  int64_t heldMs = 0;
  std::thread waiting([&] {
    TClientConn conn(address, TClientConn::kModeCall);
    held = Call(conn, Request("teste.retido", "800")).ErrorText;
    heldMs = elapsed();
    after = Call(conn, Request("teste.falha", "")).ErrorText;  // the same connection, at once
  });
  Sleep(100);
  TPackageCallRequest echo = Request("teste.eco", "x");
  std::string echoed;
  echo.LoadRows = [&](TStream& s) { echoed = LoadRows(s); };
  Call(echo);
  EXPECT_EQ(echoed, "x");
  EXPECT_LT(elapsed(), 700) << "the only worker answered another call meanwhile";
  waiting.join();
  EXPECT_EQ(held, "Recusada");
  EXPECT_GE(heldMs, 800);
  EXPECT_EQ(after, "Falha na execução"_w);
  // A call counts once its receipt is in, which may come after the client has its answer.
  for (int i = 0; i < 500 && server->Counts().Calls < 3; ++i) Sleep(10);
  EXPECT_EQ(server->Counts().Calls, 3);
}

TEST_F(PackageServerTest, LargeAnswerTravelsCompressedInPieces) {
  const int32_t size = 1 << 20;
  TClientConn client(address, TClientConn::kModeCall);
  TTapConn tap(client);
  TPackageCallResult result = Call(tap, Request("teste.grande", std::to_string(size), true));
  ASSERT_EQ(rows.size(), static_cast<size_t>(size));
  EXPECT_EQ(result.Header.ResultKind(), crkRows);

  // The receipt, probes while the answer was made, the answer's signature.
  const std::string& in = tap.Received;
  ASSERT_EQ(in.substr(0, 6), "RECVOK");
  size_t at = 6;
  while (in.substr(at, 4) == "KUVF") at += 4;
  ASSERT_EQ(in.substr(at, 4), "KUV1");
  // The answer's recordset frame: 1006, then pieces of at most 10240 bytes.
  at += 4 + 4 + 4 + 132 + 4 + 4;  // signature, 1002, 132, header, 1003, empty text
  ASSERT_EQ(in.substr(at, 4), I32(1006));
  at += 4;
  int64_t decoded = 0, pieces = 0;
  std::vector<uint8_t> piece(kCompressedPieceSize);
  while (decoded < size + kRowsOverhead) {
    int32_t length = GetInt32(reinterpret_cast<const uint8_t*>(in.data() + at));
    ASSERT_LE(length, kMaxCompressedBlock);
    size_t n = DecompressBlock({reinterpret_cast<const uint8_t*>(in.data() + at + 4), static_cast<size_t>(length)}, piece);
    decoded += static_cast<int64_t>(n);
    if (decoded < size + kRowsOverhead) {
      EXPECT_EQ(n, static_cast<size_t>(kCompressedPieceSize));
    }
    at += 4 + static_cast<size_t>(length);
    ++pieces;
  }
  EXPECT_EQ(pieces, (size + kRowsOverhead + kCompressedPieceSize - 1) / kCompressedPieceSize);
  EXPECT_EQ(in.substr(at), I32(1005));
  EXPECT_LT(in.size(), static_cast<size_t>(size));  // it did compress
}

TEST_F(PackageServerTest, KeepAlivesFlowDuringASlowCall) {
  TPackageCallResult result = Call(Request("teste.lento", "400"));
  EXPECT_GE(result.KeepAlives, 3);
  EXPECT_EQ(result.Header.ResultKind(), crkNoData);
  // The connection is still in step: a second call on another link works too.
  Call(Request("teste.eco", "x"));
  EXPECT_EQ(rows, "x");
}

TEST_F(PackageServerTest, AnAnswerLateBeyondTheTimeOutDropsTheLink) {
  TClientConn client(address, TClientConn::kModeCall);
  TTapConn tap(client);
  TPackageCallRequest request = Request("teste.lento", "1000");
  request.AnswerTimeout = 200;
  try {
    Call(tap, request);
    FAIL();
  } catch (const ENoDataError& e) {
    EXPECT_EQ(e.Message(), std::string(kAnswerTimeoutText));
  }
  // The answer still on its way must not meet the link's next conversation.
  ASSERT_FALSE(tap.Reconnects.empty());
  EXPECT_EQ(tap.Reconnects.front(), 0);
}

TEST_F(PackageServerTest, FailuresAnswerTheErrorText) {
  TPackageCallResult result = Call(Request("teste.falha", ""));
  EXPECT_EQ(result.Header.ResultKind(), crkError);
  EXPECT_EQ(result.ErrorText, "Falha na execução"_w);
}

TEST_F(PackageServerTest, OneConnectionCarriesAbortsCallsAndLocatorQueries) {
  TClientConn client(address, TClientConn::kModeCall);
  TkuvPackage package(client);
  {
    TkuvPackageWriter writer(package);
    writer.WriteCommand(Request("teste.eco", "").Header, "");
    writer.EndCommand();
  }
  package.Open();  // the request left open is aborted first
  CallOverPackage(package, Request("teste.eco", "depois"));
  EXPECT_EQ(rows, "depois");
  TkuvPackageWriter writer(package);
  writer.WriteLocatorQuery("vendas");
  EXPECT_EQ(TkuvPackageReader(package).ReadText(), "em:vendas");
  CallOverPackage(package, Request("teste.eco", "fim"));
  EXPECT_EQ(rows, "fim");
  EXPECT_EQ(server->Counts().Failed, 0);
}

// A raw client: sends bytes, ends its side and waits for the server to close.
bool SendAndAwaitClose(uint16_t port, const std::string& bytes) {
  TTcpLink link = ConnectRaw(port);
  if (!link.IsOpen()) return false;
  send(link.Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  shutdown(link.Handle(), SHUT_WR);
  return AwaitClose(link.Handle(), 5000);
}

// A valid request as the client writes it, receipt of the answer included.
std::string ValidRequestBytes(const TPackageCallRequest& request) {
  TDuplexStream link;
  TkuvPackage package(link);
  TkuvPackageWriter writer(package);
  writer.SetCompress(request.Compress);
  writer.WriteCommand(request.Header, request.Context);
  writer.WriteRecordset(request.Parameters);
  writer.EndCommand();
  package.WriteMarker(pmEndRequest);
  package.Flush();
  return link.Output + "RECVOK";
}

std::string Mutate(const std::string& valid, std::mt19937& random) {
  std::string m = valid;
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  switch (random() % 4) {
    case 0:  // flipped bytes
      for (size_t k = 1 + pick(3); k > 0; --k) m[pick(m.size())] ^= static_cast<char>(1 + pick(255));
      break;
    case 1:  // cut short
      m.resize(pick(m.size()));
      break;
    case 2: {  // a forged value where a length or marker stands
      size_t at = pick(m.size() / 4) * 4;
      static const int32_t forged[] = {-1, 0x7FFFFFFF, kMaxCompressedBlock + 1, 1004, 1002, 132, 0};
      m.replace(at, 4, I32(forged[pick(std::size(forged))]));
      m.resize(valid.size());
      break;
    }
    default:  // garbage put in
      m.insert(pick(m.size()), std::string(1 + pick(16), static_cast<char>(random())));
  }
  return m;
}

TEST_F(PackageServerTest, MalformedFramesCloseOnlyTheirConnection) {
  TPackageServerSettings settings = Probing(50);
  settings.ReadTimeout = 3000;
  settings.MaxTextLength = 1 << 16;
  Start(settings);

  // A slow call runs on through all of it.
  TPackageCallResult slow;
  std::thread other([&] { slow = Call(Request("teste.lento", "1500")); });

  std::mt19937 random(20260101);
  TPackageCallRequest plain = Request("teste.eco", std::string(300, 'p'));
  TPackageCallRequest packed = Request("teste.eco", std::string(30000, 'c'), true);
  packed.Compress = true;
  const std::string valid[] = {ValidRequestBytes(plain), ValidRequestBytes(packed)};
  int not_closed = 0;
  for (int i = 0; i < 2000; ++i)
    if (!SendAndAwaitClose(server->Port(), Mutate(valid[i % 2], random))) ++not_closed;
  EXPECT_EQ(not_closed, 0);

  other.join();
  EXPECT_EQ(slow.Header.ResultKind(), crkNoData);
  EXPECT_GE(slow.KeepAlives, 3);
  Call(Request("teste.eco", "ainda aqui"));
  EXPECT_EQ(rows, "ainda aqui");
  EXPECT_GT(server->Counts().Failed, 1000);
  std::lock_guard<std::mutex> hold(handler.lock);
  EXPECT_FALSE(handler.failures.empty());
}


// The wire form of a call as the client sends it, without the receipt of its answer.
std::string RequestBytes(const TPackageCallRequest& request) {
  std::string bytes = ValidRequestBytes(request);
  return bytes.substr(0, bytes.size() - kReceipt.size());
}

// The answer to "teste.eco" with these bytes, as the client receives it
// (no probe comes when probes are 10 s apart).
size_t EchoAnswerSize(const std::string& bytes) {
  return kReceipt.size() + 4 + 4 + 4 + 132 + 4 + 4 + 4 + RowsStream(bytes).size() + 4;
}

// A client waits 20 s for a call's receipt, and a held answer may come
// later: the receipt goes at once, the answer when it is due.
TEST_F(PackageServerTest, AHeldAnswersReceiptComesAtOnce) {
  Start(Probing(10000));
  TTcpLink link = ConnectRaw(server->Port());
  const std::string call = RequestBytes(Request("teste.retido", "1000"));
  const uint64_t start = GetTickCount64();
  send(link.Handle(), call.data(), call.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReceiveRaw(link.Handle(), kReceipt.size()), std::string(kReceipt));
  EXPECT_LT(GetTickCount64() - start, 900u);
  EXPECT_EQ(ReceiveRaw(link.Handle(), 4), "KUV1");
  EXPECT_GE(GetTickCount64() - start, 1000u);
}

TEST_F(PackageServerTest, IdleAndTricklingConnectionsCostNoWorker) {
  TPackageServerSettings settings = Probing(10000);
  settings.Workers = 2;
  Start(settings);
  std::vector<TTcpLink> idle, trickling;
  for (int i = 0; i < 100; ++i) idle.push_back(ConnectRaw(server->Port()));
  // Each trickling client sends the start of a request, then a byte now and then.
  const std::string slow = RequestBytes(Request("teste.eco", std::string(5000, 't')));
  for (int i = 0; i < 10; ++i) trickling.push_back(ConnectRaw(server->Port()));
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (size_t at = 0; at < 200 && !done; ++at) {
      for (TTcpLink& link : trickling) send(link.Handle(), slow.data() + at, 1, MSG_NOSIGNAL);
      Sleep(50);
    }
  });
  Sleep(300);  // every connection is in before the call

  TPackageCallRequest request = Request("teste.eco", "a tempo");
  request.AnswerTimeout = 5000;
  uint64_t start = GetTickCount64();
  std::string failure;
  try {
    Call(request);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  uint64_t took = GetTickCount64() - start;
  done = true;
  trickle.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(rows, "a tempo");
  EXPECT_LT(took, 5000u);  // generous: a worker held by a waiting connection makes it fail
}

TEST_F(PackageServerTest, RequestsThatComeTooSlowlyOrNotAtAllAreDropped) {
  TPackageServerSettings settings = Probing(10000);
  settings.RequestTimeout = 500;
  settings.MinRequestRate = 1000;  // a byte per millisecond buys time
  Start(settings);
  TTcpLink silent = ConnectRaw(server->Port());
  TTcpLink trickling = ConnectRaw(server->Port());
  const std::string request = RequestBytes(Request("teste.eco", std::string(100, 'x')));
  // 20 bytes a second: far below the floor.
  bool closed = false;
  for (size_t at = 0; at < 100 && !closed; ++at) {
    send(trickling.Handle(), request.data() + at, 1, MSG_NOSIGNAL);
    pollfd p{trickling.Handle(), POLLIN, 0};
    closed = poll(&p, 1, 50) > 0;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(AwaitClose(silent.Handle(), 5000));
  std::lock_guard<std::mutex> hold(handler.lock);
  ASSERT_EQ(handler.failures.size(), 2u);
  std::sort(handler.failures.begin(), handler.failures.end());
  EXPECT_TRUE(handler.failures[0].starts_with("nenhuma requisição em "_w)) << handler.failures[0];
  EXPECT_TRUE(handler.failures[1].starts_with("requisição incompleta após "_w)) << handler.failures[1];
}

TEST_F(PackageServerTest, ConnectionsBeyondTheCapGetTheBusyErrorNotAReset) {
  TPackageServerSettings settings = Probing(10000);
  settings.MaxConnections = 3;
  Start(settings);
  // Each with a request under way: none is idle, to be closed for the new one.
  std::vector<TTcpLink> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(ConnectRaw(server->Port()));
    send(held.back().Handle(), "KUV1", 4, MSG_NOSIGNAL);
  }
  Sleep(200);
  TPackageCallResult busy = Call(Request("teste.eco", "cheio"));
  EXPECT_EQ(busy.Header.ResultKind(), crkError);
  EXPECT_EQ(busy.ErrorText, TooManyConnectionsText(3));
  EXPECT_EQ(server->Counts().Refused, 1);

  held.pop_back();
  bool served = false;
  for (int i = 0; i < 50 && !served; ++i) {
    Sleep(50);
    served = Call(Request("teste.eco", "vaga")).Header.ResultKind() == crkRows;
  }
  EXPECT_TRUE(served);
  EXPECT_EQ(rows, "vaga");
}

TEST_F(PackageServerTest, CallsBeyondTheSizeLimitAreRefusedWithTheirSize) {
  TPackageServerSettings settings = Probing(10000);
  settings.MaxRequestBytes = 1000;
  Start(settings);
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    const std::string big(2000, 'g');
    TPackageCallRequest request = Request("teste.eco", big, compress);
    request.Compress = compress;
    TPackageCallResult result = Call(request);
    EXPECT_EQ(result.Header.ResultKind(), crkError);
    EXPECT_EQ(result.ErrorText, RequestTooLargeText(8 + static_cast<int64_t>(RowsStream(big).size()), 1000));
    Call(Request("teste.eco", "pequeno", compress));
    EXPECT_EQ(rows, "pequeno");
  }
}

TEST_F(PackageServerTest, ARequestThatFollowsTheReceiptInOneWriteIsServed) {
  Start(Probing(10000));
  TTcpLink link = ConnectRaw(server->Port());
  const int fd = link.Handle();
  const std::string first = RequestBytes(Request("teste.eco", "um"));
  const std::string second = RequestBytes(Request("teste.eco", "dois"));
  send(fd, first.data(), first.size(), MSG_NOSIGNAL);
  std::string answer = ReceiveRaw(fd, EchoAnswerSize("um"));
  ASSERT_EQ(answer.size(), EchoAnswerSize("um"));
  std::string next = std::string(kReceipt) + second;
  send(fd, next.data(), next.size(), MSG_NOSIGNAL);
  answer = ReceiveRaw(fd, EchoAnswerSize("dois"));
  ASSERT_EQ(answer.size(), EchoAnswerSize("dois"));
  EXPECT_NE(answer.find(RowsStream("dois") + I32(1005)), std::string::npos);
}

// After an answer the worker waits a moment for the client's next request
// and serves it itself; whatever does not come as a whole request in that
// time goes back to the watching thread, which must see it as it came.
TEST_F(PackageServerTest, WhatFollowsAnAnswerIsTakenAsItComes) {
  TPackageServerSettings settings = Probing(10000);
  settings.NextRequestWait = 100;
  Start(settings);
  const std::string first = RequestBytes(Request("teste.eco", "um"));
  const std::string second = RequestBytes(Request("teste.eco", "dois"));
  const std::string half = second.substr(0, second.size() / 2), rest = second.substr(second.size() / 2);
  const std::string aborted = "KUV1" + I32(pmAbort);
  struct TCase {
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> sends;  // bytes, then a pause in ms
    bool served;  // else closed as a broken request
  } cases[] = {
      {"receipt, then the request", {{std::string(kReceipt), 0}, {second, 0}}, true},
      {"the request in two pieces within the wait", {{std::string(kReceipt) + half, 20}, {rest, 0}}, true},
      {"the request after the wait", {{std::string(kReceipt), 300}, {second, 0}}, true},
      {"half of it within the wait, the rest after", {{std::string(kReceipt) + half, 300}, {rest, 0}}, true},
      {"an aborted request, then the request", {{std::string(kReceipt) + aborted, 0}, {second, 0}}, true},
      {"garbage", {{std::string(kReceipt) + "XXXX" + second, 0}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTcpLink link = ConnectRaw(server->Port());
    const int fd = link.Handle();
    send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    ASSERT_EQ(ReceiveRaw(fd, EchoAnswerSize("um")).size(), EchoAnswerSize("um"));
    for (const auto& [bytes, pause] : c.sends) {
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (pause > 0) Sleep(pause);
    }
    if (!c.served) {
      EXPECT_TRUE(AwaitClose(fd, 5000));
      std::lock_guard<std::mutex> hold(handler.lock);
      EXPECT_EQ(handler.failures, std::vector<std::string>{std::string(kProtocolErrorText)});
      continue;
    }
    std::string answer = ReceiveRaw(fd, EchoAnswerSize("dois"));
    ASSERT_EQ(answer.size(), EchoAnswerSize("dois"));
    EXPECT_NE(answer.find(RowsStream("dois") + I32(1005)), std::string::npos);
    send(fd, kReceipt.data(), kReceipt.size(), MSG_NOSIGNAL);
  }
}

// A worker waiting for its client's next request never holds up another
// client's call: it waits only while another worker is free.
TEST_F(PackageServerTest, AWorkerWaitingForANextRequestHoldsUpNoOtherCall) {
  TPackageServerSettings settings = Probing(10000);
  settings.Workers = 2;
  settings.NextRequestWait = 10000;
  Start(settings);
  // The first one's worker waits on it; the second one's, with no worker
  // free beside it, must not.
  TClientConn quiet(address, TClientConn::kModeCall), quieter(address, TClientConn::kModeCall);
  Call(quiet, Request("teste.eco", "calado"));
  Call(quieter, Request("teste.eco", "mais calado"));
  uint64_t start = GetTickCount64();
  for (const char* text : {"um", "dois", "tres"}) {
    Call(Request("teste.eco", text));
    EXPECT_EQ(rows, text);
  }
  EXPECT_LT(GetTickCount64() - start, 5000u);  // a call held up waits out the 10 s
}

// A raw client socket on the server's port from a loopback address of its own.
TTcpLink ConnectFrom(const char* source, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, source, &a.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return TTcpLink(-1);
  }
  a.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return TTcpLink(-1);
  }
  return TTcpLink(fd);
}

std::string FileRecord(int32_t command, const std::string& name) {
  std::string record = I32(command) + name;
  record.resize(kFileRequestSize, '\0');
  return record;
}

// Peers that hold on to a worker in any way they can: a file request's
// signature alone, a batch begun and never ended, an answer whose receipt
// never comes. None of them costs a worker, so a new caller is served at
// once while they are all still open.
TEST_F(PackageServerTest, FileRequestsAndMissingReceiptsHoldNoWorker) {
  TPackageServerSettings settings = Probing(10000);
  settings.Workers = 2;
  settings.NextRequestWait = 100;
  Start(settings);
  std::vector<TTcpLink> peers;
  const std::string batchItem = "KVFT" + FileRecord(4, "item0001");
  const std::string call = RequestBytes(Request("teste.eco", "sem recibo"));
  for (int i = 0; i < 3; ++i) {
    for (const std::string& bytes : {std::string("KVFT"), batchItem, call}) {
      peers.push_back(ConnectRaw(server->Port()));
      send(peers.back().Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (bytes == call) {
        ASSERT_EQ(ReceiveRaw(peers.back().Handle(), EchoAnswerSize("sem recibo")).size(), EchoAnswerSize("sem recibo"));
      }
    }
  }
  Sleep(300);  // longer than a worker waits for a receipt

  uint64_t start = GetTickCount64();
  TPackageCallRequest request = Request("teste.eco", "a tempo");
  request.AnswerTimeout = 5000;
  Call(request);
  EXPECT_EQ(rows, "a tempo");
  EXPECT_LT(GetTickCount64() - start, 2000u);  // well before any of them times out

  // A whole batch is answered item by item.
  TClientConn files(address, TClientConn::kModeCall);
  TkuvPackage package(files);
  const std::string batch = batchItem.substr(4) + FileRecord(4, "item0002") + FileRecord(5, "");
  package.WriteRaw("KVFT", 4);
  package.WriteRaw(batch.data(), static_cast<int64_t>(batch.size()));
  package.Flush();
  TkuvPackageReader reader(package);
  for (const char* item : {"item0001", "item0002"}) {
    TMemoryStream reply;
    reader.ReadFile(reply);
    EXPECT_EQ(reply.ToString(), item);
  }

  for (TTcpLink& peer : peers) EXPECT_FALSE(Closed(peer.Handle()));
  EXPECT_EQ(server->Counts().Failed, 0);
}

TEST_F(PackageServerTest, AReceiptThatDoesNotComeInTimeClosesTheConnection) {
  TPackageServerSettings settings = Probing(10000);
  settings.ReceiptTimeout = 300;
  Start(settings);
  TTcpLink link = ConnectRaw(server->Port());
  const std::string call = RequestBytes(Request("teste.eco", "um"));
  send(link.Handle(), call.data(), call.size(), MSG_NOSIGNAL);
  ASSERT_EQ(ReceiveRaw(link.Handle(), EchoAnswerSize("um")).size(), EchoAnswerSize("um"));
  EXPECT_TRUE(AwaitClose(link.Handle(), 5000));
  std::lock_guard<std::mutex> hold(handler.lock);
  EXPECT_EQ(handler.failures, std::vector<std::string>{std::string("recibo da resposta não recebido em 1 s"_w)});
}

TEST_F(PackageServerTest, ARefusedCallIsAnsweredWithItsReasonBeforeItsConnectionCloses) {
  Start(Probing(10000));
  TTcpLink link = ConnectRaw(server->Port());
  const std::string call = RequestBytes(Request("teste.recusa", "x"));
  send(link.Handle(), call.data(), call.size(), MSG_NOSIGNAL);
  std::string answer = ReceiveRaw(link.Handle(), 4096);
  const std::string reason("Parâmetros recusados"_w);
  EXPECT_TRUE(answer.starts_with(std::string(kReceipt) + "KUV1")) << answer;
  EXPECT_NE(answer.find(I32(1000) + I32(static_cast<int32_t>(reason.size())) + reason + I32(1005)), std::string::npos);
  EXPECT_TRUE(AwaitClose(link.Handle(), 5000));
}

// When the server is full a new connection closes the one idle longest;
// one address may hold only so many.
TEST_F(PackageServerTest, ANewCallerFindsRoomBesidesIdleConnectionsAndOneAddressIsCapped) {
  TPackageServerSettings settings = Probing(10000);
  settings.MaxConnections = 5;
  Start(settings);
  std::vector<TTcpLink> idle;
  for (int i = 0; i < 5; ++i) {
    idle.push_back(ConnectFrom("127.0.0.2", server->Port()));
    ASSERT_TRUE(idle.back().IsOpen()) << "127.0.0.2 cannot be connected from";
    Sleep(20);  // each idle longer than the next
  }
  Sleep(200);
  EXPECT_EQ(Call(Request("teste.eco", "cabe")).Header.ResultKind(), crkRows);
  EXPECT_EQ(rows, "cabe");
  EXPECT_TRUE(AwaitClose(idle.front().Handle(), 5000));
  for (size_t i = 1; i < idle.size(); ++i) EXPECT_FALSE(Closed(idle[i].Handle())) << i;
  EXPECT_EQ(server->Counts().Evicted, 1);

  settings.MaxConnections = 100;
  settings.MaxConnectionsPerAddress = 3;
  Start(settings);
  std::vector<TTcpLink> crowd;
  for (int i = 0; i < 4; ++i) crowd.push_back(ConnectFrom("127.0.0.2", server->Port()));
  const std::string call = RequestBytes(Request("teste.eco", "a mais"));
  send(crowd.back().Handle(), call.data(), call.size(), MSG_NOSIGNAL);
  std::string answer = ReceiveRaw(crowd.back().Handle(), 4096);
  EXPECT_NE(answer.find(TooManyConnectionsFromAddressText(3)), std::string::npos) << answer;
  EXPECT_EQ(Call(Request("teste.eco", "outro")).Header.ResultKind(), crkRows);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Closed(crowd[i].Handle())) << i;
}

// A crowd beyond one address's cap, all at once: each call is answered with
// the reason, whether its request was read first or not, and the link is
// closed only once the client has read it (a close with unread bytes would
// reset the link and take the answer with it).
TEST_F(PackageServerTest, ACrowdBeyondTheAddressCapReadsTheBusyTextNotAReset) {
  TPackageServerSettings settings = Probing(10000);
  settings.MaxConnectionsPerAddress = 2;
  settings.Workers = 1;
  Start(settings);
  // The only worker busy: the refused connections pile up, more than are framed before their refusal.
  std::thread slow([&] { Call(Request("teste.lento", "1500")); });
  TTcpLink held = ConnectRaw(server->Port());
  send(held.Handle(), "KUV1", 4, MSG_NOSIGNAL);  // a request under way holds its place
  Sleep(200);
  // Half of them raw, half through the client: all in while the worker is busy, all refused as they come.
  constexpr int kCrowd = 100;
  std::vector<std::string> answers(kCrowd);
  std::vector<std::thread> threads;
  const std::string call = RequestBytes(Request("teste.eco", "a mais"));
  for (int i = 0; i < kCrowd; ++i)
    threads.emplace_back([&, i] {
      if (i % 2 == 0) {
        TTcpLink link = ConnectRaw(server->Port());
        send(link.Handle(), call.data(), call.size(), MSG_NOSIGNAL);
        answers[i] = ReceiveRaw(link.Handle(), 4096);
        return;
      }
      try {
        answers[i] = Call(Request("teste.eco", "a mais")).ErrorText;
      } catch (const std::exception& e) {
        answers[i] = std::string("transport: ") + e.what();
      }
    });
  for (std::thread& t : threads) t.join();
  slow.join();
  const std::string busy = TooManyConnectionsFromAddressText(2);
  for (int i = 0; i < kCrowd; i += 2) {
    EXPECT_TRUE(answers[i].starts_with(std::string(kReceipt) + "KUV1")) << i;
    EXPECT_NE(answers[i].find(busy), std::string::npos) << i;
    EXPECT_EQ(answers[i + 1], busy) << i + 1;
  }
  EXPECT_EQ(server->Counts().Refused, kCrowd);
}

// A client keeps its connection for the next call; the server closes it
// once idle too long, and the next call goes over a new one, not the dead one.
TEST_F(PackageServerTest, AKeptConnectionTheServerClosedWhileIdleIsNotUsedAgain) {
  TPackageServerSettings settings = Probing(10000);
  settings.IdleTimeout = 200;
  Start(settings);
  ConnSetPoolSize(1);
  Call(Request("teste.eco", "um"));
  Call(Request("teste.eco", "dois"));
  EXPECT_EQ(server->Counts().Accepted, 1);  // kept between calls
  Sleep(800);                               // past the idle time-out and its sweep
  TPackageCallResult late = Call(Request("teste.eco", "tres"));
  ConnSetPoolSize(0);
  EXPECT_EQ(late.Header.ResultKind(), crkRows);
  EXPECT_EQ(rows, "tres");
  EXPECT_EQ(server->Counts().Accepted, 2);
}

}  // namespace
}  // namespace kuv
