// File deltas against xdelta3 (Debian's 3.0.11, run as a program) on the
// same two 5 MB pairs of files: random bytes, and text of a small vocabulary,
// each with 500 edits of 20 bytes (replaced, inserted or deleted in turn).
// Every side reads its inputs from files and writes its output to a file in
// the same temporary folder; a plain copy of the new file is the floor.
// Counters: bytes/s of the new file, and delta = the delta's size in bytes
// (for the copy, the new file's).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/core/stream.h"
#include "server/common/loader/stream_diff.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kPairSize = 5 << 20;

// Works on its own copy, so the caller's old bytes stay as they were. The input must be longer
// than 20 bytes, or the modulo below has no valid range. Of the 500 edits 167 replace, 167 insert
// and 166 delete, so the result is 20 bytes longer: 5,242,880 becomes 5,242,900.
std::string Edited(std::string bytes, std::mt19937& random) {
  for (int i = 0; i < 500; ++i) {
    // Stays below size - 20, so a replacement or deletion always finds its full 20 bytes.
    size_t at = random() % (bytes.size() - 20);
    std::string piece(20, '\0');
    for (char& c : piece) c = static_cast<char>('a' + random() % 26);
    switch (i % 3) {
      case 0: bytes.replace(at, 20, piece); break;
      case 1: bytes.insert(at, piece); break;
      default: bytes.erase(at, 20);
    }
  }
  return bytes;
}

std::string RandomBytes(std::mt19937& random) {
  std::string s(kPairSize, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Words(std::mt19937& random) {
  static const char* const kWords[] = {"cliente", "pedido", "valor", "data", "emissao", "produto", "nota",
                                       "fiscal", "total", "parcela", "desconto", "estoque", "vendedor", "cidade"};
  std::string s;
  while (s.size() < kPairSize) s += std::string(kWords[random() % std::size(kWords)]) + (random() % 9 ? " " : "\r\n");
  // The loop above stops only once the size is reached or passed, so the last word may be cut
  // here.
  s.resize(kPairSize);
  return s;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Made on the first call and the same for the rest of the run; main removes it. mkdtemp writes the
// final name into templ, which therefore has to be a writable string.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string templ = (fs::temp_directory_path() / "stream_diff_bench.XXXXXX").string();
    return fs::path(mkdtemp(templ.data()));
  }();
  return folder;
}

// One pair's files: old, new, and the deltas made once so that the
// appliers have input.
struct TPair {
  std::string name;
  fs::path old, made, delta, xdelta;
  int64_t newSize = 0;

  // Writes only the old and new files; delta and xdelta are just paths until MakeDelta and
  // XdeltaEncode fill them.
  TPair(const std::string& pairName, const std::string& oldBytes, const std::string& newBytes)
      : name(pairName),
        old(Folder() / (pairName + ".old")),
        made(Folder() / (pairName + ".new")),
        delta(Folder() / (pairName + ".diff")),
        xdelta(Folder() / (pairName + ".vcdiff")),
        newSize(static_cast<int64_t>(newBytes.size())) {
    WriteFile(old, oldBytes);
    WriteFile(made, newBytes);
  }
};

// The first call builds both pairs, whichever is asked for; which must be 0 or 1. Fixed seeds give
// the same bytes on each run of a build, and Edited goes on with the generator that made the old
// file. The benchmarks call this before their loops, so the building is not timed.
const TPair& Pair(int which) {
  static const TPair pairs[2] = {[] {
                                   std::mt19937 random(1);
                                   std::string old = RandomBytes(random);
                                   return TPair("binary", old, Edited(old, random));
                                 }(),
                                 [] {
                                   std::mt19937 random(2);
                                   std::string old = Words(random);
                                   return TPair("text", old, Edited(old, random));
                                 }()};
  return pairs[which];
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The streams close on return, so the delta is complete on disk before Finish asks its size, and
// opening and closing count in the timed loop.
void MakeDelta(const TPair& pair, const fs::path& out) {
  kuv::TFileStream newFile(pair.made, kuv::FileMode::OpenRead), oldFile(pair.old, kuv::FileMode::OpenRead);
  kuv::TFileStream delta(out, kuv::FileMode::Create);
  kuv::MakeStreamDiff(newFile, oldFile, delta, nullptr, 10);
}

// -f lets xdelta3 overwrite the output left by the iteration before.
void XdeltaEncode(const TPair& pair, const fs::path& out) {
  Run("xdelta3 -e -f -s " + pair.old.string() + " " + pair.made.string() + " " + out.string());
}

// Call after the timed loop, when iterations() is final. Ten iterations over a new file of
// 5,242,900 bytes count as 52,429,000 bytes. The file named by sized must exist by then.
void Finish(benchmark::State& state, const TPair& pair, const fs::path& sized) {
  state.SetBytesProcessed(state.iterations() * pair.newSize);
  state.counters["delta"] = static_cast<double>(fs::file_size(sized));
  state.SetLabel(pair.name);
}

void BM_MakeStreamDiff(benchmark::State& state) {
  const TPair& pair = Pair(static_cast<int>(state.range(0)));
  for (auto _ : state) MakeDelta(pair, pair.delta);
  Finish(state, pair, pair.delta);
}

void BM_ApplyStreamDiff(benchmark::State& state) {
  const TPair& pair = Pair(static_cast<int>(state.range(0)));
  // Made again here, outside the timing, so this benchmark also works when a filter leaves
  // BM_MakeStreamDiff out.
  MakeDelta(pair, pair.delta);
  const fs::path out = Folder() / (pair.name + ".rebuilt");
  for (auto _ : state) {
    // Opened anew each time: every application reads from the start, and the file handling is
    // timed as it is for xdelta3.
    kuv::TFileStream delta(pair.delta, kuv::FileMode::OpenRead), oldFile(pair.old, kuv::FileMode::OpenRead);
    kuv::TFileStream rebuilt(out, kuv::FileMode::Create);
    kuv::ApplyStreamDiff(delta, oldFile, rebuilt, nullptr);
  }
  Finish(state, pair, pair.delta);
}

void BM_Xdelta3Encode(benchmark::State& state) {
  const TPair& pair = Pair(static_cast<int>(state.range(0)));
  for (auto _ : state) XdeltaEncode(pair, pair.xdelta);
  Finish(state, pair, pair.xdelta);
}

void BM_Xdelta3Decode(benchmark::State& state) {
  const TPair& pair = Pair(static_cast<int>(state.range(0)));
  XdeltaEncode(pair, pair.xdelta);
  const fs::path out = Folder() / (pair.name + ".xrebuilt");
  for (auto _ : state) Run("xdelta3 -d -f -s " + pair.old.string() + " " + pair.xdelta.string() + " " + out.string());
  Finish(state, pair, pair.xdelta);
}

void BM_FileCopy(benchmark::State& state) {
  const TPair& pair = Pair(static_cast<int>(state.range(0)));
  const fs::path out = Folder() / (pair.name + ".copy");
  // Without overwrite_existing the second iteration would fail on the copy left by the first.
  for (auto _ : state) fs::copy_file(pair.made, out, fs::copy_options::overwrite_existing);
  Finish(state, pair, pair.made);
}

// Real time: xdelta3 runs in a child process.
#define PAIRS(bm) BENCHMARK(bm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5) \
    ->ReportAggregatesOnly(true)
PAIRS(BM_MakeStreamDiff);
PAIRS(BM_Xdelta3Encode);
PAIRS(BM_ApplyStreamDiff);
PAIRS(BM_Xdelta3Decode);
PAIRS(BM_FileCopy);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the temporary folder can be removed after the
// last benchmark.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
