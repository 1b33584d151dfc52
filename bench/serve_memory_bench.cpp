// `kuvhost serve` under /usr/bin/time -v, over loopback: the server's peak
// resident memory for one call whose context is a 64 MB tag bag, beside the
// same server given a call with a small context.
//   counter peak_over_context: (peak with the large call - peak with the
//   small one) / the context's size; the server keeps one copy of a context.
//   counters peak_small_mb, peak_large_mb: the two peaks (MB).
// BM_ServeAfterReports: one `kuvhost serve` over 5,000 sample sales runs
// the sales-by-state report as PDF 50 times, one call after the other; its
// resident memory before them (started, one call answered), at its peak
// (VmHWM) and 10 s after the last (the server gives memory back once idle).
// The first report maps the code, fonts and caches every later one uses
// (the libraries' pages, fontconfig's and the database's caches), so the
// server's size idle after one report run is measured too: what 50 runs
// leave beyond that is what they failed to give back.
//   counters rss_before_mb, rss_after_one_mb, rss_peak_mb, rss_idle_mb;
//   idle_over_before, idle_over_one; anon_*_mb: the same without the pages
//   of mapped files.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <utility>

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
constexpr int kReportRuns = 50;
constexpr int kReportSales = 5000;

std::string Programs() { return std::string(KUVHOST_PATH).substr(0, std::string(KUVHOST_PATH).rfind('/')); }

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

// The kuvhost serving from that program folder (found by its environment,
// not the time that runs it); 0 when none.
pid_t ServerPid(const std::string& folder) {
  const std::string mark = "KUV_PROGRAM_PATH=" + folder + "/kuvhost";
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "exe", error) != std::filesystem::path(KUVHOST_PATH)) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    if (bytes.find(mark + '\0') != std::string::npos) return std::stoi(name);
  }
  return 0;
}

void StopServer(const std::string& folder) {
  if (pid_t pid = ServerPid(folder)) kill(pid, SIGTERM);
}

// A line of /proc/PID/status in KB ("VmRSS", "VmHWM").
int64_t StatusKb(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  return 0;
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

// The sales report's program folder, served on any free port.
void PrepareReportFolder(const std::string& folder) {
  bench::WriteSalesReportProgramFolder(Programs() + "/", folder, kReportSales);
  WriteFileAtomic(folder + "/kuvserver.ini", bench::SampleSalesSettings(kReportSales) + "[SERVER]\r\nPORT=0\r\n");
}

void BM_ServeAfterReports(benchmark::State& state) {
  ScratchFolder folder;
  PrepareReportFolder(folder.Path());
  setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 1);  // the server's fonts, as the tests lay text out
  TServeProcess serve(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + RENDERTEST_PATH,
                      folder.Path());
  const std::string address = serve.Address();
  const pid_t pid = ServerPid(folder.Path());
  if (address.empty() || pid == 0) return state.SkipWithError("kuvhost serve did not start");
  CallServerAt(address, {}, "quillomar.clientes.Le", {}, {});
  auto runReport = [&] { CallServerAt(address, {}, "rendertest.pdf", {"REPORT"}, {Variant(std::string("vendas_por_uf"))}); };
  auto residentKb = [&] { return std::pair{StatusKb(pid, "VmRSS"), StatusKb(pid, "RssAnon")}; };
  auto idleKb = [&] {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    return residentKb();
  };
  std::pair<int64_t, int64_t> before, afterOne, idle;
  int64_t peak = 0;
  for (auto _ : state) {
    before = residentKb();
    runReport();
    afterOne = idleKb();
    for (int run = 1; run < kReportRuns; ++run) runReport();
    peak = StatusKb(pid, "VmHWM");
    idle = idleKb();
  }
  serve.Stop();
  auto mb = [](int64_t kb) { return double(kb) / 1024; };
  state.counters["rss_before_mb"] = mb(before.first);
  state.counters["rss_after_one_mb"] = mb(afterOne.first);
  state.counters["rss_peak_mb"] = mb(peak);
  state.counters["rss_idle_mb"] = mb(idle.first);
  state.counters["anon_before_mb"] = mb(before.second);
  state.counters["anon_after_one_mb"] = mb(afterOne.second);
  state.counters["anon_idle_mb"] = mb(idle.second);
  state.counters["idle_over_before"] = double(idle.first) / double(std::max<int64_t>(before.first, 1));
  state.counters["idle_over_one"] = double(idle.first) / double(std::max<int64_t>(afterOne.first, 1));
}
BENCHMARK(BM_ServeAfterReports)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
