// `kuvhost serve` under /usr/bin/time -v, over loopback: the server's peak
// resident memory for one call whose context is a 64 MB tag bag, beside the
// same server given a call with a small context.
//   counter peak_over_context: (peak with the large call - peak with the
//   small one) / the context's size; the server keeps one copy of a context.
//   counters peak_small_mb, peak_large_mb: the two peaks (MB).
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>

#include "bench/bench_program_folders.h"
#include "host/serve_process_for_tests.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/session_context.h"
#include "server/common/streams/tag_bag.h"

namespace {

using namespace kuv;

constexpr int64_t kLargeContext = 64 << 20;

std::string ContextOf(int64_t size) {
  TkuvTagBag tags;
  tags.SetTag("DADOS", std::string(static_cast<size_t>(size), 'd'));
  TMemoryStream bytes;
  tags.SaveToStream(bytes);
  return bytes.ToString();
}

// Maximum resident set size (KB) from the report of /usr/bin/time -v.
int64_t PeakKb(const std::string& report) {
  std::ifstream in(report);
  const std::string key = "Maximum resident set size (kbytes): ";
  for (std::string line; std::getline(in, line);)
    if (size_t at = line.find(key); at != std::string::npos) return std::stoll(line.substr(at + key.size()));
  return 0;
}

// Sends SIGTERM to the kuvhost serving from that program folder (found by
// its environment), not to the time that runs it.
void StopServer(const std::string& folder) {
  const std::string mark = "KUV_PROGRAM_PATH=" + folder + "/kuvhost";
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "exe", error) != std::filesystem::path(KUVHOST_PATH)) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    if (bytes.find(mark + '\0') != std::string::npos) kill(std::stoi(name), SIGTERM);
  }
}

// A server of its own for one call with a context of that size; its peak (KB).
int64_t ServePeak(int64_t contextSize) {
  ScratchFolder folder;
  const std::string kuvhost = KUVHOST_PATH;
  bench::WriteServeMemoryProgramFolder(kuvhost.substr(0, kuvhost.rfind('/') + 1), folder.Path());
  const std::string report = folder / "time.txt";
  int64_t peak = 0;
  {
    TServeProcess serve("/usr/bin/time -v -o " + report + " " + KUVHOST_PATH, folder.Path());
    const std::string address = serve.Address();
    if (address.empty()) throw Exception("kuvhost serve did not start");
    TPackageCallRequest request;
    request.Header.SetMethodName("quillomar.clientes.Le");
    request.Context = WithSessionKey(ContextOf(contextSize), ClientSessionKey(address, {}));
    request.AnswerTimeout = 120000;
    request.LoadRows = [](TStream& stream) { TkuvRecordset().LoadFromStream(stream, true); };
    TClientConn conn(address, TClientConn::kModeCall);
    TkuvPackage package(conn);
    CallOverPackage(package, request);
    // time reports once its child exits: the server is stopped, not time.
    StopServer(folder.Path());
    for (int i = 0; i < 600 && PeakKb(report) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    serve.Stop();
  }
  peak = PeakKb(report);
  return peak;
}

void BM_ServeLargeContext(benchmark::State& state) {
  int64_t small = 0, large = 0;
  for (auto _ : state) {
    small = ServePeak(1024);
    large = ServePeak(kLargeContext);
  }
  state.counters["peak_small_mb"] = static_cast<double>(small) / 1024;
  state.counters["peak_large_mb"] = static_cast<double>(large) / 1024;
  state.counters["peak_over_context"] = static_cast<double>(large - small) * 1024 / static_cast<double>(kLargeContext);
}
BENCHMARK(BM_ServeLargeContext)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
