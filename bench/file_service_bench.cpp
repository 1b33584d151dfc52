// The file service's chunked transfer against cp(1): a 256 MB file read and
// written through "FILES.ReadFile" / "FILES.WriteFile" in 1 MB chunks, called
// in process in a loop, plain and compressed, beside `cp` of the same file.
// Each runs several times; compare the min and median of each row with cp's.
// The file holds text-like records, so compression has its usual work.
//   HugeReadRefused  a 512 MB "FILES.ReadFile" of a sparse 600 MB file, which
//                    is refused; counter peak_growth_mb: the process's peak
//                    resident memory over the call (it stays flat)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_memory.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "server/system/file_service.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/method_test_support.h"
#include "server/common/streams/zlib_chunk.h"

namespace {

using namespace kuv;

constexpr size_t kFileSize = size_t{256} << 20;
constexpr size_t kChunk = size_t{1} << 20;

std::string Records(size_t size) {
  static const char* words[] = {"cliente", "pedido", "valor", "data", "produto", "nota", "fiscal", "total"};
  std::mt19937 rng(7);
  std::string s;
  s.reserve(size + 64);
  while (s.size() < size) {
    s += std::to_string(10000 + rng() % 90000) + ";" + words[rng() % 8] + " " + words[rng() % 8] + ";" +
         std::to_string(rng() % 100000) + "\r\n";
  }
  s.resize(size);
  return s;
}

// The server folder with files/big.bin, made once.
const std::string& ServerFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kuv-files-bench-XXXXXX";
    std::string path = std::string(mkdtemp(pattern)) + "/";
    ForceDirectories(path + "files");
    WriteFileAtomic(path + "files/big.bin", Records(kFileSize));
    SystemLibStart();
    return path;
  }();
  return folder;
}

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

TTestRows Call(TKuvMethodProc routine, TTestValues values) {
  return CallMethod(routine, ServerFolder(), std::move(values));
}

void BM_Download(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  ServerFolder();
  int64_t sent = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < kFileSize; at += kChunk) {
      TTestRows r = Call(&FilesReadFile, {{"FILENAME", "big.bin"}, {"POSITION", static_cast<int32_t>(at)},
                                            {"NBYTES", static_cast<int32_t>(kChunk)}, {"COMPRESS", compress}});
      sent += static_cast<int64_t>(r.At(0, "BUFFER").RawText().size());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
  state.counters["sent/file"] = static_cast<double>(sent) / static_cast<double>(state.iterations() * kFileSize);
}
BENCHMARK(BM_Download)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_Upload(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  // The client's chunks, compressed by the client beforehand.
  std::vector<std::string> chunks;
  const std::string file = ReadFileBytes(ServerFolder() + "files/big.bin");
  for (size_t at = 0; at < kFileSize; at += kChunk) {
    std::string chunk = file.substr(at, kChunk);
    chunks.push_back(compress ? ZlibCompress(chunk) : chunk);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < chunks.size(); ++i)
      Call(&FilesWriteFile, {{"FILENAME", "copy.bin"}, {"POSITION", static_cast<int32_t>(i * kChunk)},
                             {"BUFFER", chunks[i]}, {"NBYTES", static_cast<int32_t>(chunks[i].size())},
                             {"COMPBYTES", static_cast<int32_t>(kChunk)}, {"COMPRESS", compress}});
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_Upload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

void BM_HugeReadRefused(benchmark::State& state) {
  const std::string sparse = ServerFolder() + "files/sparse.bin";
  {
    TFileStream file(sparse, FileMode::Create);
    file.SetSize(int64_t{600} << 20);
  }
  double growth = 0;
  for (auto _ : state) {
    bench::ResetPeakResident();
    const double before = bench::ResidentMB();
    try {
      Call(&FilesReadFile, {{"FILENAME", "sparse.bin"}, {"POSITION", 0}, {"NBYTES", 512 << 20}});
      state.SkipWithError("the read was not refused");
    } catch (const Exception&) {
      // Refused, as it must be.
    }
    growth = std::max(growth, bench::PeakResidentMB() - before);
  }
  state.counters["peak_growth_mb"] = growth;
  DeleteFile(sparse);
}
BENCHMARK(BM_HugeReadRefused)->Unit(benchmark::kMicrosecond);

void BM_Cp(benchmark::State& state) {
  const std::string from = ServerFolder() + "files/big.bin", to = ServerFolder() + "files/cp.bin";
  const std::string command = "cp " + from + " " + to;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(ServerFolder());  // a gigabyte of files
  return 0;
}
