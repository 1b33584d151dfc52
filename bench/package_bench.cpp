// The package protocol over loopback against the package server in the same
// process, beside a plain TCP exchange of the same payload in the same run:
//   SmallCall / SmallTcpEcho   a 64-byte request answered with the same 64
//                              bytes; counters p50_us, p90_us and p99_us over the
//                              iterations (10 000 calls)
//   LargeResult / LargeTcp     a small request answered with 100 MB (sales
//                              listing text), read in 64 KB pieces; the
//                              package answer with and without compression
// Both sides keep one loopback connection for all their iterations, with
// TCP_NODELAY at both ends, and move the same payload bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_server.h"

namespace {

using namespace kuv;

constexpr int32_t kSmall = 64;
constexpr int64_t kLarge = 100 << 20;
constexpr size_t kPiece = 65536;

// 64 KB of a sales listing: words, codes, amounts and dates, one per line.
const std::string& Listing() {
  static const std::string listing = [] {
    static const char* words[] = {"cliente", "pedido", "valor", "emissao", "produto", "nota", "fiscal", "total",
                                  "parcela", "desconto", "estoque", "vendedor", "SAO", "PAULO", "LTDA", "ativo"};
    std::mt19937 rng(2024);
    std::string s;
    while (s.size() < kPiece) {
      s += std::to_string(10000 + rng() % 90000) + ";";
      for (int w = 0; w < 4; ++w) s += std::string(words[rng() % std::size(words)]) + (w == 3 ? ";" : " ");
      s += std::to_string(rng() % 100000) + "," + std::to_string(rng() % 100) + ";2024-" +
           std::to_string(1 + rng() % 12) + "-" + std::to_string(1 + rng() % 28) + "\r\n";
    }
    s.resize(kPiece);
    return s;
  }();
  return listing;
}

// --- the package side ---------------------------------------------------------

// The answer's recordset stand-in: the bytes, written in 64 KB pieces.
void WriteBytes(TStream& s, int64_t size, const std::string* small) {
  if (small) {
    s.WriteBuffer(small->data(), static_cast<int64_t>(small->size()));
    return;
  }
  for (int64_t done = 0; done < size; done += kPiece)
    s.WriteBuffer(Listing().data(), std::min<int64_t>(kPiece, size - done));
}

class TBenchCall : public IkuvPackageCall {
 public:
  TBenchCall(bool large, std::string small) : large_(large), small_(std::move(small)) {}
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override {
    answer.WriteRows(1, [&](TStream& s) { WriteBytes(s, kLarge, large_ ? nullptr : &small_); });
  }

 private:
  bool large_;
  std::string small_;
};

class TBenchHandler : public IkuvPackageHandler {
 public:
  std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string&,
                                               TStream* parameters) override {
    // The parameters' recordset stand-in: the stream's outline around the bytes.
    char head[10], tail[4];
    std::string small(kSmall, '\0');
    parameters->ReadBuffer(head, sizeof head);
    parameters->ReadBuffer(small.data(), kSmall);
    parameters->ReadBuffer(tail, sizeof tail);
    return std::make_unique<TBenchCall>(header.MethodName() == "bench.large", std::move(small));
  }
};

struct TPackageSide {
  TBenchHandler handler;
  TkuvPackageServer server{handler, [] {
                             TPackageServerSettings s;
                             s.Workers = 2;
                             return s;
                           }()};
  std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
};

TPackageSide& PackageSide() {
  static TPackageSide side;
  return side;
}

TPackageCallRequest BenchRequest(const std::string& method, bool compress, std::vector<char>& sink, int64_t& got) {
  TPackageCallRequest r;
  r.Header.SetMethodName(method);
  r.Header.SetCompression(compress);
  // Version 1, no flags, no tags, the bytes as the data chunk, no index.
  r.Parameters = [](TStream& s) {
    const uint8_t head[10] = {1, 0, 0, 0, 0, 0, kSmall, 0, 0, 0};
    const uint8_t tail[4] = {};
    s.WriteBuffer(head, sizeof head);
    s.WriteBuffer(Listing().data(), kSmall);
    s.WriteBuffer(tail, sizeof tail);
  };
  r.AnswerTimeout = 60000;
  r.LoadRows = [&sink, &got, method](TStream& s) {
    int64_t want = method == "bench.large" ? kLarge : kSmall;
    for (got = 0; got < want; got += static_cast<int64_t>(std::min<size_t>(sink.size(), want - got)))
      s.ReadBuffer(sink.data(), std::min<int64_t>(static_cast<int64_t>(sink.size()), want - got));
  };
  return r;
}

// --- the plain TCP side ---------------------------------------------------------

int ConnectLoopback(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw Exception("connect failed");
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

void ReadFully(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t got = recv(fd, p, n, 0);
    if (got <= 0) throw Exception("echo link closed");
    p += got;
    n -= static_cast<size_t>(got);
  }
}

void WriteFully(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put <= 0) throw Exception("echo link closed");
    p += put;
    n -= static_cast<size_t>(put);
  }
}

// Answers each 64-byte request: with the same bytes, or with 100 MB when its
// first byte is 'L'.
struct TEchoSide {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  uint16_t port = 0;
  std::thread thread;

  TEchoSide() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw Exception("echo listen failed");
    port = ntohs(a.sin_port);
    thread = std::thread([this] { Serve(); });
    thread.detach();  // lives as long as the program
  }
  void Serve() {
    for (;;) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      try {
        char request[kSmall];
        for (;;) {
          ReadFully(fd, request, kSmall);
          if (request[0] != 'L') {
            WriteFully(fd, request, kSmall);
            continue;
          }
          for (int64_t done = 0; done < kLarge; done += kPiece)
            WriteFully(fd, Listing().data(), static_cast<size_t>(std::min<int64_t>(kPiece, kLarge - done)));
        }
      } catch (const Exception&) {
      }
      close(fd);
    }
  }
};

TEchoSide& EchoSide() {
  static TEchoSide side;
  return side;
}

// --- measurements ---------------------------------------------------------------

void ReportLatencies(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p90_us"] = us[us.size() * 9 / 10];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}

template <class F>
double Microseconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SmallCall(benchmark::State& state) {
  TClientConn conn(PackageSide().Address(), TClientConn::kModeCall);
  std::vector<char> sink(kPiece);
  int64_t got = 0;
  TPackageCallRequest request = BenchRequest("bench.small", false, sink, got);
  std::vector<double> us;
  for (auto _ : state) {
    us.push_back(Microseconds([&] {
      TkuvPackage package(conn);
      CallOverPackage(package, request);
    }));
  }
  ReportLatencies(state, us);
}
BENCHMARK(BM_SmallCall)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_SmallTcpEcho(benchmark::State& state) {
  int fd = ConnectLoopback(EchoSide().port);
  char buf[kSmall];
  std::vector<double> us;
  for (auto _ : state) {
    us.push_back(Microseconds([&] {
      WriteFully(fd, Listing().data() + 1, kSmall);
      ReadFully(fd, buf, kSmall);
    }));
  }
  close(fd);
  ReportLatencies(state, us);
}
BENCHMARK(BM_SmallTcpEcho)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_LargeResult(benchmark::State& state) {
  TClientConn conn(PackageSide().Address(), TClientConn::kModeCall);
  std::vector<char> sink(kPiece);
  int64_t got = 0;
  TPackageCallRequest request = BenchRequest("bench.large", state.range(0) != 0, sink, got);
  for (auto _ : state) {
    TkuvPackage package(conn);
    CallOverPackage(package, request);
    if (got != kLarge) state.SkipWithError("short answer");
  }
  state.SetBytesProcessed(state.iterations() * kLarge);
}
BENCHMARK(BM_LargeResult)->ArgName("compressed")->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LargeTcp(benchmark::State& state) {
  int fd = ConnectLoopback(EchoSide().port);
  std::vector<char> sink(kPiece);
  std::string request(kSmall, 'L');
  for (auto _ : state) {
    WriteFully(fd, request.data(), kSmall);
    for (int64_t done = 0; done < kLarge; done += kPiece)
      ReadFully(fd, sink.data(), static_cast<size_t>(std::min<int64_t>(kPiece, kLarge - done)));
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * kLarge);
}
BENCHMARK(BM_LargeTcp)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
