/*
 * Writes and extracts module packs. A pack is one zlib stream: a count, then for each entry the
 * path length, the path, the content size, the content and a zero byte, with integers as four
 * bytes, lowest first. TPackWriter and TPackReader hide the compression, so the code above them
 * deals in plain bytes. Extraction reads the pack twice, first to check it and then to write
 * files.
 */
#include "server/system/module_pack.h"

#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr size_t kPackChunk = 1 << 16;

[[noreturn]] void RaiseCorrupt() { throw Exception(std::string("Pacote de instalação corrompido"_w)); }

// Deflates into a file at level 9.
class TPackWriter {
 public:
  explicit TPackWriter(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw Exception(path);
    if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) throw Exception("deflateInit");
  }
  ~TPackWriter() { deflateEnd(&stream_); }
  void Write(const void* bytes, size_t count) { Pump(bytes, count, Z_NO_FLUSH); }
  // Written byte by byte so that the pack does not depend on the machine's byte order: 258 becomes
  // 02 01 00 00.
  void WriteInt(int32_t value) {
    uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(uint32_t(value) >> 24)};
    Write(le, 4);
  }
  // Has to be called after the last Write, because the destructor frees the stream without
  // flushing what deflate still holds. A failed write earlier on stays in the state of out_ and is
  // raised here.
  void Finish() {
    Pump(nullptr, 0, Z_FINISH);
    out_.flush();
    if (!out_) throw Exception("Stream write error");
  }

 private:
  void Pump(const void* bytes, size_t count, int flush) {
    stream_.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    stream_.avail_in = static_cast<uInt>(count);
    int result;
    // A full buffer means deflate may have more to give, so it is called again. With Z_FINISH the
    // loop goes on until the end of the stream is reported, even if the buffer was not filled.
    do {
      uint8_t buffer[kPackChunk];
      stream_.next_out = buffer;
      stream_.avail_out = sizeof buffer;
      result = deflate(&stream_, flush);
      out_.write(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(sizeof buffer - stream_.avail_out));
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  }

  std::ofstream out_;
  z_stream stream_{};
};

// Inflates a file, giving exactly the bytes asked for or raising corrupt.
class TPackReader {
 public:
  explicit TPackReader(const std::string& path) : in_(path, std::ios::binary) {
    if (!in_) throw Exception(path);
    if (inflateInit(&stream_) != Z_OK) throw Exception("inflateInit");
  }
  ~TPackReader() { inflateEnd(&stream_); }
  // Hands the bytes to sink in pieces.
  void Read(size_t count, const std::function<void(const char*, size_t)>& sink) {
    // At most 64 KB are inflated at a time, and never beyond count, so the next call starts
    // exactly at the following field. With a count of 0 the sink is not called.
    while (count > 0) {
      char buffer[kPackChunk];
      size_t want = std::min(count, sizeof buffer);
      stream_.next_out = reinterpret_cast<Bytef*>(buffer);
      stream_.avail_out = static_cast<uInt>(want);
      while (stream_.avail_out > 0) {
        // Unused input stays in input_ between calls, so the file is read again just when it has
        // run out. No more input while bytes are still owed means a truncated pack.
        if (stream_.avail_in == 0) {
          in_.read(input_, sizeof input_);
          stream_.next_in = reinterpret_cast<Bytef*>(input_);
          stream_.avail_in = static_cast<uInt>(in_.gcount());
          if (stream_.avail_in == 0) RaiseCorrupt();
        }
        int result = inflate(&stream_, Z_NO_FLUSH);
        // The stream may end together with the last byte wanted, but not before it.
        if (result == Z_STREAM_END && stream_.avail_out > 0) RaiseCorrupt();
        if (result != Z_OK && result != Z_STREAM_END) RaiseCorrupt();
      }
      sink(buffer, want);
      count -= want;
    }
  }
  std::string ReadBytes(size_t count) {
    std::string bytes;
    Read(count, [&](const char* p, size_t n) { bytes.append(p, n); });
    return bytes;
  }
  int32_t ReadInt() {
    std::string le = ReadBytes(4);
    uint32_t value = 0;
    // Goes from the highest byte down: 02 01 00 00 gives 0, 0, 1 and then 1 * 256 + 2 = 258.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(le[static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
  }
  // A compressed stream cannot be skipped by seeking, so the bytes are inflated and dropped, which
  // also checks that they are there.
  void Skip(size_t count) {
    Read(count, [](const char*, size_t) {});
  }

 private:
  std::ifstream in_;
  z_stream stream_{};
  char input_[kPackChunk];
};

// The path below the kuv folder, "/" separated; raises for any path that
// could leave it.
std::string CheckedPackPath(const std::string& path, const std::string& kuvFolder) {
  auto invalid = [&] { throw Exception(std::string("Caminho inválido no pacote: "_w) + path); };
  // Refuses absolute paths, drive letters and embedded zero bytes before the path is split.
  if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos ||
      path.find('\0') != std::string::npos)
    invalid();
  std::string unix = path;
  // With the folder "KUV", "kuv\appmap\a.lin" becomes "appmap/a.lin"; the first part is compared
  // without regard to case and then dropped.
  std::replace(unix.begin(), unix.end(), '\\', '/');
  size_t slash = unix.find('/');
  if (slash == std::string::npos || !AnsiSameText(unix.substr(0, slash), kuvFolder)) invalid();
  std::string rest = unix.substr(slash + 1);
  size_t start = 0;
  // The <= lets an empty last part be seen: "kuv\a\" leaves "a/", whose second round starts at 2,
  // the size, and finds an empty part. "kuv\" is refused in the same way.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") invalid();
    start = end + 1;
  }
  return rest;
}

struct TPackEntryHeader {
  std::string Below;  // path below the kuv folder
  int32_t Size;
};

TPackEntryHeader ReadEntryHeader(TPackReader& reader, const std::string& kuvFolder) {
  int32_t length = reader.ReadInt();
  // The length is bounded before it is used, so a damaged pack cannot ask for a huge path.
  if (length <= 0 || length > kMaxPackPathLength) RaiseCorrupt();
  std::string path = reader.ReadBytes(static_cast<size_t>(length));
  std::string below = CheckedPackPath(path, kuvFolder);
  int32_t size = reader.ReadInt();
  // A negative size would turn into an enormous count when cast to size_t.
  if (size < 0) RaiseCorrupt();
  return {below, size};
}

// The zero byte after the content shows that the sizes and the data are still in step.
void ReadEnd(TPackReader& reader) {
  if (reader.ReadBytes(1)[0] != 0) RaiseCorrupt();
}

}  // namespace

void WriteModulePack(const std::string& packFile, const std::vector<TModulePackEntry>& entries,
                     const std::function<void(const std::string&)>& progress) {
  DeleteFile(packFile);
  TPackWriter writer(packFile);
  writer.WriteInt(static_cast<int32_t>(entries.size()));
  for (const TModulePackEntry& entry : entries) {
    if (progress) progress(entry.Source);
    std::ifstream in(entry.Source, std::ios::binary);
    if (!in) throw Exception("File not found " + entry.Source);
    int64_t size = static_cast<int64_t>(std::filesystem::file_size(entry.Source));
    // The size field has 32 bits with a sign, so 2147483647 bytes is the largest content an entry
    // can have.
    if (size > INT32_MAX) throw Exception("File too large " + entry.Source);
    writer.WriteInt(static_cast<int32_t>(entry.Path.size()));
    writer.Write(entry.Path.data(), entry.Path.size());
    writer.WriteInt(static_cast<int32_t>(size));
    // The last read usually comes up short and fails, so the loop goes by gcount: 70000 bytes
    // arrive as 65536 and then 4464.
    char buffer[kPackChunk];
    while (in.read(buffer, sizeof buffer), in.gcount() > 0) writer.Write(buffer, static_cast<size_t>(in.gcount()));
    const char end = 0;
    writer.Write(&end, 1);
  }
  writer.Finish();
}

void ExtractModulePack(const std::string& packFile, const std::string& root, const std::string& kuvFolder,
                       const std::function<void(const std::string&)>& extracted) {
  // First pass: every entry is checked before anything is written, its
  // place too (a link in the folder may not lead a file out of it).
  const std::string base = IncludeTrailingPathDelimiter(root) + kuvFolder;
  {
    TPackReader reader(packFile);
    int32_t count = reader.ReadInt();
    if (count < 0) RaiseCorrupt();
    for (int32_t i = 0; i < count; ++i) {
      TPackEntryHeader entry = ReadEntryHeader(reader, kuvFolder);
      SafeJoin(base, entry.Below);
      reader.Skip(static_cast<size_t>(entry.Size));
      ReadEnd(reader);
    }
  }
  // The stream only runs forward, so the second pass needs a new reader. The count was found not
  // to be negative in the first.
  TPackReader reader(packFile);
  int32_t count = reader.ReadInt();
  for (int32_t i = 0; i < count; ++i) {
    TPackEntryHeader entry = ReadEntryHeader(reader, kuvFolder);
    const std::string destination = SafeJoin(base, entry.Below);
    ForceDirectories(ExtractFilePath(destination));
    // The content goes to a temporary name and is renamed once it and its end byte have been read,
    // so a broken entry does not appear half-written under its real name.
    const std::string temporary = destination + ".extracting";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) throw Exception(destination);
      reader.Read(static_cast<size_t>(entry.Size), [&](const char* p, size_t n) { out.write(p, static_cast<std::streamsize>(n)); });
      out.flush();
      if (!out) throw Exception(destination);
    }
    ReadEnd(reader);
    if (!RenameFile(temporary, destination)) throw Exception(destination);
    // Called after the rename, so the receiver can open the finished file at once.
    if (extracted) extracted(destination);
  }
}

}  // namespace kuv
