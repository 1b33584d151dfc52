// `kuvhost serve` on loopback under the abuse it guards against, with
// another user's small calls ("kuvsystem.system.now" in admin's session,
// one every 250 ms) timed meanwhile:
//   WrongLoginFlood     100 threads, a link per login, all from 127.0.0.1,
//                       send wrong passwords of ana for KUV_GUARD_SECONDS
//                       (30); halfway, ana's right password is sent once.
//                       Counters: wrong_logins_per_s (answers received),
//                       right_login_s (how long the right one waited),
//                       now_calls, now_p50_ms, now_max_ms (a failed call's
//                       wait included), now_failed.
//   StalledFileReaders  8 links ask "KVFT" for a sparse file of 2 GiB - 1
//                       and read nothing, for KUV_GUARD_SECONDS.
//                       Counters: as above, of the other user's calls.
// The server has no per-address cap (MAX_CONNECTIONS_PER_ADDRESS=0, as
// behind a terminal server), so that the other user's calls from the same
// address are not refused as the flood's surplus. KUV_GUARD_KUVHOST names
// another build's kuvhost to measure (an earlier main's), its kuvsystem
// library in that build's server/system.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/loader/file_request.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/session_context.h"
#include "server/common/remote/tcp_link.h"

namespace {

using namespace kuv;
using TClock = std::chrono::steady_clock;

std::chrono::seconds Length() {
  const char* seconds = std::getenv("KUV_GUARD_SECONDS");
  return std::chrono::seconds(seconds ? std::max(1, std::atoi(seconds)) : 30);
}

std::string Kuvhost() {
  const char* other = std::getenv("KUV_GUARD_KUVHOST");
  return other ? other : KUVHOST_PATH;
}

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// A server of its own, its files folder holding the sparse file.
struct TGuardedHost {
  ScratchFolder Folder;
  std::unique_ptr<TServeProcess> Serve;
  std::string Address;
  TGuardedHost() {
    const std::string kuvhost = Kuvhost();
    const std::string programs = kuvhost.substr(0, kuvhost.rfind('/') + 1);
    WriteFileAtomic(Folder / "kuvserver.ini", "[SERVER]\r\nPORT=0\r\nMAX_CONNECTIONS_PER_ADDRESS=0\r\n");
    if (FileExists(programs + "kuvsystem.kuv"))
      WriteFileAtomic(Folder / "kuvsystem.kuv", ReadFileBytes(programs + "kuvsystem.kuv"));
    ForceDirectories(Folder / "files");
    WriteFileAtomic(Folder / "files/big.bin", "");
    if (truncate((Folder / "files/big.bin").c_str(), INT32_MAX) != 0) std::abort();
    Serve = std::make_unique<TServeProcess>(kuvhost + " --lib " + programs + "../server/system/libkuvsystem.so",
                                            Folder.Path());
    Address = Serve->Address();
    if (Address.empty()) std::abort();
  }
};

std::string Login(const std::string& address, const test::TTestUser& user, const std::string& password) {
  std::unique_ptr<TkuvRecordset> answer = CallServerAt(address, {}, kLoginMethod, {"NAME", "PASSWORD", "WORKSTATION"},
                                                       {Variant(user.Name), Variant(password), Variant("GUARD")});
  answer->First();
  return answer->GetValue("SESSIONKEY").ToString();
}

// Admin's small calls until stop, one every 250 ms (the first logs in); how
// long each took, answered or failed (ms), and how many failed.
struct TOtherUser {
  std::vector<double> Times;
  int Failed = 0;
  void Run(const std::string& address, const std::atomic<bool>& stop) {
    std::string context;
    while (!stop) {
      const auto start = TClock::now();
      try {
        if (context.empty()) context = WithSessionKey({}, Login(address, test::kTestUsers[2], test::kAdminPassword));
        CallServerAt(address, context, "kuvsystem.system.now", {}, {});
      } catch (const std::exception&) {
        ++Failed;
      }
      Times.push_back(MsSince(start));  // a failure's wait counts too
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  void Report(benchmark::State& state) {
    std::sort(Times.begin(), Times.end());
    state.counters["now_p50_ms"] = Times.empty() ? 0 : Times[Times.size() / 2];
    state.counters["now_max_ms"] = Times.empty() ? 0 : Times.back();
    state.counters["now_failed"] = Failed;
    state.counters["now_calls"] = static_cast<double>(Times.size());
  }
};

void BM_WrongLoginFlood(benchmark::State& state) {
  for (auto _ : state) {
    TGuardedHost host;
    std::atomic<bool> stop = false;
    std::atomic<int64_t> answered = 0;
    TOtherUser other;
    std::thread otherThread([&] { other.Run(host.Address, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // logged in before the flood
    const auto start = TClock::now();
    std::vector<std::thread> flood;
    for (int i = 0; i < 100; ++i)
      flood.emplace_back([&] {
        while (!stop) {
          try {
            Login(host.Address, test::kTestUsers[0], "errada");
          } catch (const std::exception& e) {
            if (!stop && e.what() == test::kFailedLoginText) ++answered;
          }
        }
      });
    std::this_thread::sleep_for(Length() / 2);
    const auto rightStart = TClock::now();
    std::string key;
    try {
      key = Login(host.Address, test::kTestUsers[0], test::kAnaPassword);
    } catch (const std::exception&) {
      // Counted as locked out (-1).
    }
    const double rightMs = MsSince(rightStart);
    std::this_thread::sleep_until(start + Length());
    const double seconds = MsSince(start) / 1000;
    const int64_t wrong = answered;
    stop = true;
    host.Serve->Stop();  // the held logins end with it
    for (std::thread& t : flood) t.join();
    otherThread.join();
    state.counters["wrong_logins_per_s"] = static_cast<double>(wrong) / seconds;
    state.counters["right_login_s"] = key.size() == 32 ? rightMs / 1000 : -1;
    other.Report(state);
  }
}
BENCHMARK(BM_WrongLoginFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_StalledFileReaders(benchmark::State& state) {
  TMemoryStream request;
  {
    TkuvPackage package(request);
    TkuvPackageWriter(package).WriteFileRequest(EncodeFileRequest({fcGetFile, "big.bin", 0, 0}));
  }
  for (auto _ : state) {
    TGuardedHost host;
    const uint16_t port = static_cast<uint16_t>(std::stoi(host.Address.substr(host.Address.rfind(':') + 1)));
    std::vector<TTcpLink> stalled;
    for (int i = 0; i < 8; ++i) {
      std::string error;
      stalled.push_back(TTcpLink::Connect({"127.0.0.1", port}, 5000, error));
      const std::string bytes = request.ToString();
      send(stalled.back().Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::atomic<bool> stop = false;
    TOtherUser other;
    std::thread otherThread([&] { other.Run(host.Address, stop); });
    std::this_thread::sleep_for(Length());
    stop = true;
    otherThread.join();
    other.Report(state);
  }
}
BENCHMARK(BM_StalledFileReaders)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
