// The package server under idle, slow and large clients, in process over
// loopback:
//   NewCaller/quiet                  a new caller's call (connect, call, close)
//                                    with nothing else open
//   NewCaller/idle_and_trickling     the same call while 100 connections sit
//                                    idle and 10 send a request a byte at a time
//   NewCaller/holding_peers:N        the same call while N peers (8, 100) try
//                                    to hold a worker each: a file request's
//                                    signature alone, a batch begun and never
//                                    ended, an answer whose receipt never comes
//   LargeContext                     a call whose context is a 64 MB tag bag,
//                                    read by the handler as the host does;
//                                    counter peak_over_context: the growth of
//                                    the process's peak memory over the call,
//                                    in context sizes
#include <sys/socket.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_server.h"
#include "server/common/remote/tcp_link.h"
#include "server/common/streams/tag_bag.h"

namespace {

using namespace kuv;

constexpr int64_t kLargeContext = 64 << 20;

class TNoDataCall : public IkuvPackageCall {
 public:
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteNoData(); }
};

// Reads the context as a tag bag from its stream, as the host finds the caller.
class TContextHandler : public IkuvPackageHandler {
 public:
  std::unique_ptr<IkuvPackageCall> ReadRequestFrom(const std::string&, const TkuvCallHeader&, TStream& context,
                                                   TStream*) override {
    try {
      TkuvTagBag tags;
      if (context.GetSize() > 0) tags.LoadFromStream(context);
    } catch (const std::exception&) {
      // A context of another form names no user.
    }
    return std::make_unique<TNoDataCall>();
  }
};

TTcpLink ConnectLoopback(uint16_t port) {
  std::string error;
  return TTcpLink::Connect({"127.0.0.1", port}, 5000, error);
}

TPackageCallRequest ContextCall(std::string context) {
  TPackageCallRequest r;
  r.Header.SetMethodName("bench.contexto");
  r.Context = std::move(context);
  r.AnswerTimeout = 60000;
  return r;
}

void CallOnce(const std::string& address, const TPackageCallRequest& request) {
  TClientConn conn(address, TClientConn::kModeCall);
  TkuvPackage package(conn);
  TPackageCallResult result = CallOverPackage(package, request);
  if (result.Header.ResultKind() != crkNoData) throw Exception("unexpected answer: " + result.ErrorText);
}

void BM_NewCaller(benchmark::State& state) {
  const bool crowded = state.range(0) != 0;
  TContextHandler handler;
  TkuvPackageServer server(handler);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  std::vector<TTcpLink> idle, trickling;
  std::atomic<bool> done{false};
  std::thread trickle;
  if (crowded) {
    for (int i = 0; i < 100; ++i) idle.push_back(ConnectLoopback(server.Port()));
    for (int i = 0; i < 10; ++i) trickling.push_back(ConnectLoopback(server.Port()));
    // A call with a 1 MB context, a byte every 20 ms.
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string slow = "KUV1" + i32(1002) + i32(132) + std::string(132, '\0') + i32(1003) + i32(1 << 20);
    slow.resize(slow.size() + (1 << 20), 'c');
    trickle = std::thread([&, slow] {
      for (size_t at = 0; !done && at < slow.size(); ++at) {
        for (TTcpLink& link : trickling) send(link.Handle(), slow.data() + at, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  const TPackageCallRequest request = ContextCall("contexto");
  for (auto _ : state) CallOnce(address, request);
  done = true;
  if (trickle.joinable()) trickle.join();
}
BENCHMARK(BM_NewCaller)->Arg(0)->Arg(1)->ArgNames({"idle_and_trickling"})->Unit(benchmark::kMicrosecond);

std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// What a peer sends to hold a worker, by its number: "KVFT" alone, a batch
// item with no end, or a call whose answer it reads and never acknowledges.
std::string HoldingBytes(int peer) {
  std::string item = "KVFT" + I32(4) + std::string(264, 'f');
  std::string call = "KUV1" + I32(1002) + I32(132) + std::string(132, '\0') + I32(1003) + I32(0) + I32(1004);
  const std::string kinds[] = {"KVFT", item, call};
  return kinds[peer % 3];
}

void BM_NewCallerBesideHoldingPeers(benchmark::State& state) {
  TContextHandler handler;
  TkuvPackageServer server(handler);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  std::vector<TTcpLink> peers;
  for (int i = 0; i < state.range(0); ++i) {
    peers.push_back(ConnectLoopback(server.Port()));
    std::string bytes = HoldingBytes(i);
    send(peers.back().Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every peer in, answers unacknowledged
  const TPackageCallRequest request = ContextCall("contexto");
  for (auto _ : state) CallOnce(address, request);
  if (server.Counts().Failed != 0) state.SkipWithError("a holding peer was dropped during the run");
}
BENCHMARK(BM_NewCallerBesideHoldingPeers)->Arg(8)->Arg(100)->ArgNames({"holding_peers"})->Unit(benchmark::kMicrosecond);

int64_t StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":")) return std::stoll(line.substr(key.size() + 1));
  return 0;
}

void BM_LargeContext(benchmark::State& state) {
  TContextHandler handler;
  TkuvPackageServer server(handler);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  const TPackageCallRequest request = ContextCall([] {
    TMemoryStream bytes;
    TkuvTagBag tags;
    tags.SetTag("KUVCONTEXT/USER/1.0", "ana");
    tags.SetTag("DADOS", std::string(kLargeContext, 'd'));
    tags.SaveToStream(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.GetSize()));
  }());
  const double size = static_cast<double>(request.Context.size());
  double worst = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    int64_t before = StatusKb("VmRSS");
    CallOnce(address, request);
    worst = std::max(worst, static_cast<double>(StatusKb("VmHWM") - before) * 1024 / size);
  }
  state.counters["peak_over_context"] = worst;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_LargeContext)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
