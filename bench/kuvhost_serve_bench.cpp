// `kuvhost serve` on loopback, driven through the client's network call by
// 1, 8 and 64 threads, each logged in once (its own session), for 10
// seconds per row (KUV_SERVE_SECONDS: another length); counters calls/s and
// p50_us, p99_us of the calls' latencies. "pooled": 0 a new link per call,
// as the client does by default; 1 the client's pool of links keeps them.
//   KuvhostServe     the small method "kuvsystem.system.now"
//   TcpEcho          the peer: a plain TCP server (a thread per client
//                    thread) that answers each message of the small
//                    method's request size with bytes of its answer's size
//                    and takes the client's receipt, driven the same way:
//                    through the client's links (pooled or a link per call)
//                    and package transfers, the same bytes each way as the
//                    small method's call
//   EmbeddedDatabase the sample transaction "quillomar.clientes.Le" (one
//                    row) on the sample database embedded in the host (the
//                    default), beside the small method: the same client and
//                    host, their halves interleaved (Le, small, small, Le)
//                    so that a change of the machine's load falls on both;
//                    counters of Le, small_calls/s and small_p50_us of the
//                    small method, vs_small the ratio of their calls/s and
//                    p50_over_us the difference of their medians;
//                    host_cpu_us and client_cpu_us (small_host_cpu_us,
//                    small_client_cpu_us) the processor time of the host's
//                    process and of this one (the client's threads) per call,
//                    user and system together: where a call's time goes
//   ServerDatabase   the sample transactions "quillomar.clientes.Le" (one
//                    row; call 0) and "quillomar.vendas.PorCliente" (a
//                    join; call 1) of a database on a Firebird server the
//                    benchmark starts, through one host and (Le at 64
//                    threads) through two hosts sharing it (threads
//                    alternate between them); "skipped" where the server
//                    cannot start
//   ServerDatabasePeer  the peer: the same selects in a loop over
//                    Firebird's own client API, an attachment per thread,
//                    each prepared once
//   EarlierBuild     with KUV_SERVE_EARLIER set to the release build folder
//                    of an earlier main: its serve answering the small
//                    method; without logins unless KUV_SERVE_EARLIER_LOGINS
//                    is set (then each thread logs in, as above)
// Every host keeps its default cap of links from one address (the threads
// all call from 127.0.0.1): a link per call stays within it, as a link back
// from its answer holds no place. ServerDatabase uses pooled links.
#include <firebird/Interface.h>
#include <ibase.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/bench_program_folders.h"
#include "host/firebird_server_for_tests.h"
#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/connection_pool.h"
#include "server/common/remote/package.h"
#include "server/common/remote/session_context.h"

namespace {

using namespace kuv;
using TClock = std::chrono::steady_clock;

const std::string kSmallMethod = "kuvsystem.system.now";
// The small method's call on the wire, in one write each: the request, the
// host's receipt of it with the answer, and the client's receipt.
constexpr size_t kRequestBytes = 275;
constexpr size_t kAnswerBytes = 244;

std::chrono::seconds RowLength() {
  const char* seconds = std::getenv("KUV_SERVE_SECONDS");
  return std::chrono::seconds(seconds ? std::max(1, std::atoi(seconds)) : 10);
}

// The sample's transactions the rows call, with the select each runs.
struct TDatabaseCall {
  const char* Method;
  const char* Select;
};
constexpr TDatabaseCall kDatabaseCalls[] = {
    {"quillomar.clientes.Le", "select CLIENTE, NOME, CIDADE, UF from CLIENTE where CLIENTE = ?"},
    {"quillomar.vendas.PorCliente",
     "select v.VENDA, v.DATA, p.NOME as PRODUTO, v.QUANTIDADE, v.VALOR from VENDA v join PRODUTO p on p.PRODUTO = "
     "v.PRODUTO where v.CLIENTE = ? order by v.VENDA"},
};
constexpr int32_t kCliente = 4;

// --- the drive ----------------------------------------------------------------

struct TDriveResult {
  double CallsPerSecond = 0, P50 = 0, P99 = 0;  // latencies in microseconds
  double HostCpu = 0, ClientCpu = 0;            // microseconds of processor time per call
};

// Processor seconds, user and system, that a process has taken so far.
struct TCpuSeconds {
  double Host = 0, Client = 0;
};

// The host's from its /proc entry (0 without one); the client's: this process's.
TCpuSeconds CpuSecondsSoFar(pid_t host) {
  TCpuSeconds taken;
  if (FILE* stat = host > 0 ? std::fopen(("/proc/" + std::to_string(host) + "/stat").c_str(), "r") : nullptr) {
    char text[1024];
    const size_t size = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[size] = '\0';
    // After the program's name in parentheses: utime and stime are the 12th and 13th fields.
    unsigned long long user = 0, system = 0;
    if (const char* rest = std::strrchr(text, ')');
        rest && std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) == 2)
      taken.Host = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  taken.Client = seconds(self.ru_utime) + seconds(self.ru_stime);
  return taken;
}

// The calls' latencies in microseconds, the seconds they took, and the
// processor seconds the host and the client took meanwhile.
struct TDriven {
  std::vector<double> Latencies;
  double Seconds = 0;
  TCpuSeconds Cpu;
};

TDriveResult Summary(const std::vector<TDriven>& drives) {
  std::vector<double> all;
  double seconds = 0;
  TCpuSeconds cpu;
  for (const TDriven& d : drives) {
    all.insert(all.end(), d.Latencies.begin(), d.Latencies.end());
    seconds += d.Seconds;
    cpu.Host += d.Cpu.Host;
    cpu.Client += d.Cpu.Client;
  }
  std::sort(all.begin(), all.end());
  TDriveResult r;
  r.CallsPerSecond = static_cast<double>(all.size()) / seconds;
  if (!all.empty()) {
    r.HostCpu = cpu.Host * 1e6 / static_cast<double>(all.size());
    r.ClientCpu = cpu.Client * 1e6 / static_cast<double>(all.size());
  }
  if (!all.empty()) {
    r.P50 = all[all.size() / 2];
    r.P99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  return r;
}

// Each thread makes its caller (connecting, logging in) before the clock
// starts, then calls until the time is up; host: the process whose
// processor time is counted beside this one's (0: none).
using TCaller = std::function<void()>;
TDriven DriveFor(TClock::duration length, int threads, const std::function<TCaller(int thread)>& newCaller,
                 pid_t host = 0) {
  std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
  std::atomic<int> ready = 0;
  std::atomic<bool> go = false, failed = false;
  TClock::time_point end;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      TCaller call;
      try {
        call = newCaller(t);
      } catch (const std::exception& e) {
        fprintf(stderr, "caller %d: %s\n", t, e.what());
        failed = true;
      }
      ++ready;
      while (!go) std::this_thread::yield();
      std::vector<double>& mine = latencies[static_cast<size_t>(t)];
      for (TClock::time_point now = TClock::now(); call && now < end;) {
        call();
        TClock::time_point after = TClock::now();
        mine.push_back(std::chrono::duration<double, std::micro>(after - now).count());
        now = after;
      }
    });
  while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const TCpuSeconds before = CpuSecondsSoFar(host);
  const TClock::time_point start = TClock::now();
  end = start + length;
  go = true;
  for (std::thread& w : workers) w.join();
  if (failed) std::abort();
  TDriven driven;
  driven.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
  const TCpuSeconds after = CpuSecondsSoFar(host);
  driven.Cpu = {after.Host - before.Host, after.Client - before.Client};
  for (const auto& l : latencies) driven.Latencies.insert(driven.Latencies.end(), l.begin(), l.end());
  return driven;
}

TDriveResult Drive(int threads, const std::function<TCaller(int thread)>& newCaller) {
  return Summary({DriveFor(RowLength(), threads, newCaller)});
}

void Report(benchmark::State& state, const TDriveResult& r) {
  state.counters["calls/s"] = r.CallsPerSecond;
  state.counters["p50_us"] = r.P50;
  state.counters["p99_us"] = r.P99;
}

// --- the client ---------------------------------------------------------------

// A session of ana's of its own; a server without logins ignores the key.
std::string SessionContext(const std::string& address, bool login) {
  if (!login) return WithSessionKey({}, "0");
  const test::TTestUser& ana = test::kTestUsers[0];
  std::unique_ptr<TkuvRecordset> answer =
      CallServerAt(address, {}, kLoginMethod, {"NAME", "PASSWORD", "WORKSTATION"},
             {Variant(ana.Name), Variant(ana.Password), Variant("BENCH")});
  answer->First();
  return WithSessionKey({}, answer->GetValue("SESSIONKEY").ToString());
}

// Callers of a method, each thread in a session of its own at
// addresses[thread % count].
std::function<TCaller(int)> MethodCallers(std::vector<std::string> addresses, bool login, std::string method,
                                          std::vector<std::string> names, std::vector<Variant> values) {
  return [=](int thread) -> TCaller {
    const std::string& address = addresses[static_cast<size_t>(thread) % addresses.size()];
    std::string context = SessionContext(address, login);
    return [=] { CallServerAt(address, context, method, names, values); };
  };
}

// --- the hosts ----------------------------------------------------------------

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

// A program folder under a temporary folder, with the interface libraries
// and the schema files of programs (a build's output folder).
struct THostFolder {
  ScratchFolder Scratch;
  const std::string Path = Scratch.Path();
  THostFolder(const std::string& programs, const std::string& settings) {
    bench::WriteServeProgramFolder(programs, Path, settings);
  }
};

// The host of this build serving the sample database.
struct TSampleHost {
  THostFolder Folder{Programs(), "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n"};
  TServeProcess Serve{std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH, Folder.Path};
  std::string Address = Serve.Address();
};

TSampleHost& SampleHost() {
  static TSampleHost host;
  if (host.Address.empty()) std::abort();
  return host;
}

// The client's pool of idle links for the scope: one per thread, or none.
class TPooledLinks {
 public:
  TPooledLinks(bool pooled, int threads) { ConnSetPoolSize(pooled ? threads : 0); }
  ~TPooledLinks() { ConnSetPoolSize(0); }
};

void BM_KuvhostServe(benchmark::State& state) {
  const std::string address = SampleHost().Address;
  const int threads = static_cast<int>(state.range(1));
  TPooledLinks links(state.range(0) != 0, threads);
  for (auto _ : state) Report(state, Drive(threads, MethodCallers({address}, true, kSmallMethod, {}, {})));
}
BENCHMARK(BM_KuvhostServe)->ArgNames({"pooled", "threads"})->ArgsProduct({{0, 1}, {1, 8, 64}})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The one-row transaction on the embedded sample database and the small
// method, each for half the row's length in two quarters: Le, small, small, Le.
void BM_EmbeddedDatabase(benchmark::State& state) {
  const std::string address = SampleHost().Address;
  const pid_t host = SampleHost().Serve.Pid();
  const int threads = static_cast<int>(state.range(0));
  TPooledLinks links(true, threads);
  const auto le = MethodCallers({address}, true, kDatabaseCalls[0].Method, {"CLIENTE"}, {Variant(kCliente)});
  const auto small = MethodCallers({address}, true, kSmallMethod, {}, {});
  const TClock::duration quarter = RowLength() / 4;
  for (auto _ : state) {
    TDriven le1 = DriveFor(quarter, threads, le, host);
    TDriven small1 = DriveFor(quarter, threads, small, host);
    TDriven small2 = DriveFor(quarter, threads, small, host);
    TDriven le2 = DriveFor(quarter, threads, le, host);
    const TDriveResult ours = Summary({le1, le2}), peer = Summary({small1, small2});
    Report(state, ours);
    state.counters["small_calls/s"] = peer.CallsPerSecond;
    state.counters["small_p50_us"] = peer.P50;
    state.counters["vs_small"] = ours.CallsPerSecond / peer.CallsPerSecond;
    state.counters["p50_over_us"] = ours.P50 - peer.P50;
    state.counters["host_cpu_us"] = ours.HostCpu;
    state.counters["client_cpu_us"] = ours.ClientCpu;
    state.counters["small_host_cpu_us"] = peer.HostCpu;
    state.counters["small_client_cpu_us"] = peer.ClientCpu;
  }
  state.SetLabel(kDatabaseCalls[0].Method);
}
BENCHMARK(BM_EmbeddedDatabase)->ArgNames({"threads"})->Arg(1)->Arg(8)->Arg(64)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// --- the peer -----------------------------------------------------------------

void NoDelay(int socket) {
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// A connection's bytes taken as the host takes them: what one read brings,
// however many messages it holds.
class TReadAhead {
 public:
  explicit TReadAhead(int socket) : socket_(socket) {}
  // False when the connection ends first.
  bool Take(size_t count) {
    while (have_ < count) {
      ssize_t got = recv(socket_, bytes_ + have_, sizeof bytes_ - have_, 0);
      if (got <= 0) return false;
      have_ += static_cast<size_t>(got);
    }
    std::memmove(bytes_, bytes_ + count, have_ - count);
    have_ -= count;
    return true;
  }

 private:
  int socket_;
  char bytes_[4096];
  size_t have_ = 0;
};

bool SendAll(int socket, const char* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = send(socket, bytes + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Answers each connection's requests: as many threads as clients, each
// taking the next connection when its last one closes (a kept link holds
// its thread, a link per call starts none).
class TEchoServer {
 public:
  explicit TEchoServer(int threads) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 128) != 0) std::abort();
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    for (int t = 0; t < threads; ++t) servers_.emplace_back([this] { Serve(); });
  }
  ~TEchoServer() {
    shutdown(listener_, SHUT_RDWR);
    for (std::thread& s : servers_) s.join();
    close(listener_);
  }
  const std::string& Address() const { return address_; }

 private:
  void Serve() {
    const std::string answer(kAnswerBytes, 'a');
    for (int c; (c = accept(listener_, nullptr, nullptr)) >= 0;) {
      NoDelay(c);
      TReadAhead in(c);
      while (in.Take(kRequestBytes) && SendAll(c, answer.data(), answer.size()) && in.Take(kReceipt.size())) {
      }
      close(c);
    }
  }

  int listener_ = -1;
  std::string address_;
  std::vector<std::thread> servers_;
};

// One exchange as the client's call makes it: a link from the client's
// pool (or a new one), the request through the package's buffer, the answer
// through its read-ahead, the receipt.
void EchoOnce(const std::string& address) {
  static const std::string request(kRequestBytes, 'r');
  TClientConn conn(address, TClientConn::kModeCall);
  TkuvPackage package(conn);
  package.WriteRaw(request.data(), static_cast<int64_t>(request.size()));
  char answer[kAnswerBytes];
  if (!package.ReceiveAll(answer, sizeof answer, 0)) std::abort();
  package.SendReceipt();
}

// As the serve rows: "pooled" 1 a link per thread kept, 0 a link per call.
void BM_TcpEcho(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(1));
  TEchoServer server(threads);
  TPooledLinks links(state.range(0) != 0, threads);
  auto callers = [&](int) -> TCaller { return [&address = server.Address()] { EchoOnce(address); }; };
  for (auto _ : state) Report(state, Drive(threads, callers));
}
BENCHMARK(BM_TcpEcho)->ArgNames({"pooled", "threads"})->ArgsProduct({{0, 1}, {1, 8, 64}})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// --- hosts on a server database -------------------------------------------------

struct TServerDatabase {
  THostFolder Folder{Programs(), ""};
  test::TFirebirdServerForTests Firebird{Folder.Path};
  std::string Location;
  std::vector<std::unique_ptr<TServeProcess>> Hosts;
  std::vector<std::string> Addresses;
  TServerDatabase() {
    if (!Firebird.Started()) return;
    Location = Firebird.CreateDatabase("quillomar");
    WriteFileAtomic(Folder.Path + "/kuvserver.ini", "[DATASOURCES]\r\nQUILLOMAR=" + Location +
                                                        "\r\n[DATASOURCE_OPTIONS]\r\n" + Firebird.AccountSettings() +
                                                        "SAMPLE_SALES=200\r\n" + bench::kServeServerSettings);
    for (const char* name : {"serve-a", "serve-b"}) {
      Hosts.push_back(std::make_unique<TServeProcess>(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH,
                                                      Folder.Path, name));
      Addresses.push_back(Hosts.back()->Address());
      if (Addresses.back().empty()) std::abort();
    }
  }
};

// The server database, or null (the row skipped) where its server cannot start.
TServerDatabase* ServerDatabase(benchmark::State& state) {
  static TServerDatabase database;
  if (database.Firebird.Started()) return &database;
  state.SkipWithError(("skipped: " + database.Firebird.Why()).c_str());
  return nullptr;
}

void BM_ServerDatabase(benchmark::State& state) {
  TServerDatabase* database = ServerDatabase(state);
  if (!database) return;
  const TDatabaseCall& call = kDatabaseCalls[state.range(0)];
  std::vector<std::string> addresses(database->Addresses.begin(), database->Addresses.begin() + state.range(1));
  auto callers = MethodCallers(addresses, true, call.Method, {"CLIENTE"}, {Variant(kCliente)});
  TPooledLinks links(true, static_cast<int>(state.range(2)));
  for (auto _ : state) Report(state, Drive(static_cast<int>(state.range(2)), callers));
  state.SetLabel(call.Method);
}
BENCHMARK(BM_ServerDatabase)
    ->ArgNames({"call", "hosts", "threads"})
    ->Args({0, 1, 1})->Args({0, 1, 8})->Args({0, 1, 64})->Args({0, 2, 64})
    ->Args({1, 1, 1})->Args({1, 1, 8})->Args({1, 1, 64})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The peer of ServerDatabase: the call's select in a loop over Firebird's own
// client API, an attachment per thread with the select prepared once, run in
// a read-only read-committed transaction of the thread's, every row fetched.
class TPeerSelect {
 public:
  TPeerSelect(const TServerDatabase& database, const char* select) {
    Firebird::ThrowStatusWrapper st(master_->getStatus());
    try {
      Firebird::IXpbBuilder* dpb = master_->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
      dpb->insertString(&st, isc_dpb_user_name, test::TFirebirdServerForTests::kUser);
      dpb->insertString(&st, isc_dpb_password, database.Firebird.Password().c_str());
      dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
      attachment_ = master_->getDispatcher()->attachDatabase(&st, database.Location.c_str(), dpb->getBufferLength(&st),
                                                             dpb->getBuffer(&st));
      dpb->dispose();
      const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
      transaction_ = attachment_->startTransaction(&st, sizeof tpb, tpb);
      statement_ = attachment_->prepare(&st, transaction_, 0, select, 3, 0);
      input_ = statement_->getInputMetadata(&st);
      output_ = statement_->getOutputMetadata(&st);
      in_.assign(input_->getMessageLength(&st), 0);
      *reinterpret_cast<int32_t*>(&in_[input_->getOffset(&st, 0)]) = kCliente;
      out_.resize(output_->getMessageLength(&st));
    } catch (const Firebird::FbException& e) {
      char text[512];
      master_->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
      st.dispose();
      throw std::runtime_error(text);
    }
    st.dispose();
  }
  ~TPeerSelect() {
    Firebird::ThrowStatusWrapper st(master_->getStatus());
    try {
      output_->release();
      input_->release();
      statement_->free(&st);
      transaction_->commit(&st);
      attachment_->detach(&st);
    } catch (const Firebird::FbException&) {
    }
    st.dispose();
  }
  TPeerSelect(const TPeerSelect&) = delete;
  TPeerSelect& operator=(const TPeerSelect&) = delete;

  void Run() {
    Firebird::ThrowStatusWrapper st(master_->getStatus());
    Firebird::IResultSet* cursor = statement_->openCursor(&st, transaction_, input_, in_.data(), output_, 0);
    while (cursor->fetchNext(&st, out_.data()) == Firebird::IStatus::RESULT_OK) ++rows_;
    cursor->close(&st);
    st.dispose();
  }

 private:
  Firebird::IMaster* master_ = Firebird::fb_get_master_interface();
  Firebird::IAttachment* attachment_ = nullptr;
  Firebird::ITransaction* transaction_ = nullptr;
  Firebird::IStatement* statement_ = nullptr;
  Firebird::IMessageMetadata* input_ = nullptr;
  Firebird::IMessageMetadata* output_ = nullptr;
  std::vector<unsigned char> in_, out_;
  uint64_t rows_ = 0;
};

void BM_ServerDatabasePeer(benchmark::State& state) {
  TServerDatabase* database = ServerDatabase(state);
  if (!database) return;
  const TDatabaseCall& call = kDatabaseCalls[state.range(0)];
  auto callers = [&](int) -> TCaller {
    auto peer = std::make_shared<TPeerSelect>(*database, call.Select);
    return [peer] { peer->Run(); };
  };
  for (auto _ : state) Report(state, Drive(static_cast<int>(state.range(1)), callers));
  state.SetLabel(call.Method);
}
BENCHMARK(BM_ServerDatabasePeer)
    ->ArgNames({"call", "threads"})
    ->ArgsProduct({{0, 1}, {1, 8, 64}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// --- an earlier build -----------------------------------------------------------

void BM_EarlierBuild(benchmark::State& state) {
  const char* build = std::getenv("KUV_SERVE_EARLIER");
  if (!build) {
    state.SkipWithError("skipped: KUV_SERVE_EARLIER names no earlier release build");
    return;
  }
  static const bool logins = std::getenv("KUV_SERVE_EARLIER_LOGINS") != nullptr;
  const std::string programs = std::string(build) + "/host/";
  static THostFolder folder(programs, "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
  static TServeProcess serve(programs + "kuvhost --lib " + build + "/server/system/libkuvsystem.so", folder.Path,
                             "serve", logins ? TServeUsers::Test : TServeUsers::None);
  static const std::string address = serve.Address();
  if (address.empty()) std::abort();
  const int threads = static_cast<int>(state.range(1));
  TPooledLinks links(state.range(0) != 0, threads);
  for (auto _ : state) Report(state, Drive(threads, MethodCallers({address}, logins, kSmallMethod, {}, {})));
}
BENCHMARK(BM_EarlierBuild)->ArgNames({"pooled", "threads"})->Args({0, 1})->Args({1, 1})->Args({1, 64})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
