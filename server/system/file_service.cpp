#include "server/system/file_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/os/temp_files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/system/host_routines.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/system_method_frame.h"
#include "server/system/upload_owners.h"
#include "server/common/streams/zlib_chunk.h"

namespace kuv {
namespace {

constexpr const char* kAppsFolder = "apps";

// A handle of a file cache for one call; released on every way out. A write
// handle goes back as none, so the file closes when its last user leaves.
class TFileUse {
 public:
  TFileUse(THandleCache& cache, std::string path, bool forWriting)
      : cache_(cache), path_(std::move(path)), writing_(forWriting),
        handle_(forWriting ? cache.AcquireOrRaise(path_) : cache.Acquire(path_)) {}
  ~TFileUse() { cache_.Release(path_, writing_ ? NoHandle : handle_); }
  TFileUse(const TFileUse&) = delete;
  TFileUse& operator=(const TFileUse&) = delete;
  THandle Handle() const { return handle_; }

 private:
  THandleCache& cache_;
  std::string path_;
  bool writing_;
  THandle handle_;
};

struct stat StatOf(THandle handle, const std::string& path) {
  struct stat st {};
  if (fstat(handle, &st) != 0) RaiseLastOSError("Cannot examine " + path);
  return st;
}

// File dates keep two seconds of resolution: the seconds round down to even.
TDateTime FileDate(time_t modified) {
  std::tm local{};
  localtime_r(&modified, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec & ~1, 0);
}

void CheckPosition(int32_t position, const std::string& path) {
  if (position >= 0) return;
  errno = EINVAL;
  RaiseLastOSError("Cannot position " + path);
}

// Repeats one pread or pwrite (io: the bytes moved so far -> its result)
// until size bytes have moved, the file ends, or the system fails (what
// names the failure).
template <class Io>
size_t MoveBytes(size_t size, const std::string& what, Io io) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = io(done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseLastOSError(what);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Refused before any byte is read or written.
void CheckChunk(int64_t bytes, int64_t limit) {
  if (bytes > limit)
    throw Exception("Bloco de " + std::to_string(bytes) + " bytes excede o limite de " + std::to_string(limit) +
                    " bytes");
}

// The bytes there are of count from position, at most limit of them.
std::string ReadChunk(THandle handle, const std::string& path, int32_t position, int32_t count, int64_t limit) {
  if (handle == NoHandle || count <= 0) return {};
  CheckPosition(position, path);
  struct stat st = StatOf(handle, path);
  if (!S_ISREG(st.st_mode) || position >= st.st_size) return {};  // a folder is no file to read
  const int64_t size = std::min<int64_t>(count, st.st_size - position);
  CheckChunk(size, limit);
  std::string chunk(static_cast<size_t>(size), '\0');
  chunk.resize(MoveBytes(chunk.size(), "Cannot read " + path, [&](size_t done) {
    return pread(handle, chunk.data() + done, chunk.size() - done, position + static_cast<off_t>(done));
  }));
  return chunk;
}

// The position is checked before the file is opened.
size_t WriteChunk(THandle handle, const std::string& path, int32_t position, const std::string& bytes) {
  return MoveBytes(bytes.size(), "Cannot write " + path, [&](size_t done) {
    return pwrite(handle, bytes.data() + done, bytes.size() - done, position + static_cast<off_t>(done));
  });
}

// The file's path, once the caller may use it.
std::string FilePath(IkuvInput* in, const std::string& name) {
  const std::string base = FileServiceFolder(in->ServerFolder());
  std::string path = ResolveFileCase(base, name);
  CheckUploadAccess(in, FileServiceName(base, path));
  return path;
}

int32_t IntParam(IkuvInput* in, const char* name) { return ParamValue(in, name).ToInt(); }

int64_t ChunkLimit(IkuvInput* in) { return NumberSettingIn(in->ServerFolder(), "FILE_CHUNK_MAX", kDefaultFileChunkMax); }

int64_t FileSizeLimit(IkuvInput* in) { return SizeSettingIn(in->ServerFolder(), "FILE_MAX_SIZE", kDefaultFileMaxSize); }

// Refused before any byte is written; 0: no limit.
void CheckFileSize(int64_t end, int64_t limit) {
  if (limit > 0 && end > limit)
    throw Exception(std::string("Escrita até o byte "_w) + std::to_string(end) + " excede o limite de " + std::to_string(limit) +
                    std::string(" bytes por arquivo ([KUVSYSTEM] FILE_MAX_SIZE)"));
}


// Clients' module loader installs what "apps/" holds, so only
// administrators write there; an upload is its maker's.
void CheckMayWrite(IkuvInput* in, const std::string& base, const std::string& target) {
  const std::string name = FileServiceName(base, target);
  if (AnsiSameText(name.substr(0, name.find('\\')), kAppsFolder))
    RequireGroupAtTopLevel(in, "FILES.WriteFile", kAdminGroup);
  CheckUploadAccess(in, name);
}

// The upload's target: the named file (its folder made), else a new
// temporary file in "temp/".
std::string WriteTarget(IkuvInput* in) {
  const std::string base = FileServiceFolder(in->ServerFolder());
  const Variant name = ParamValue(in, "FILENAME");
  if (name.IsEmpty() || name.IsNull()) {
    ForceDirectories(base + "temp");
    std::string upload = CreateTempFileIn(base + "temp", "kuv").FileName;
    NoteUploadOwner(in, FileServiceName(base, upload));
    return upload;
  }
  ForceDirectories(base);
  std::string target = ResolveFileCase(base, name.ToString());
  CheckMayWrite(in, base, target);
  ForceDirectories(ExtractFilePath(target));  // a failure shows when the file is opened
  return target;
}

}  // namespace

std::string FileServiceFolder(const std::string& serverFolder) {
  return IncludeTrailingPathDelimiter(serverFolder) + "files/";
}

std::string FileServiceName(const std::string& folder, const std::string& path) {
  std::string name = path.substr(std::min(path.size(), folder.size()));
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

void FilesFileInfo(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string path = FilePath(in, ParamText(in, "FILENAME"));
  TFileUse file(*SystemState().FileReadCache, path, false);
  if (file.Handle() == NoHandle) return;
  struct stat st = StatOf(file.Handle(), path);
  if (!S_ISREG(st.st_mode)) return;
  out->SetValue("DATE", Variant::FromDate(FileDate(st.st_mtime)));
  out->SetValue("SIZE", static_cast<int32_t>(st.st_size));
  out->SetValue("CRC", static_cast<uint8_t>(0));
}

void FilesReadFile(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string path = FilePath(in, ParamText(in, "FILENAME"));
  const int32_t position = IntParam(in, "POSITION"), count = IntParam(in, "NBYTES");
  const bool compress = ParamValue(in, "COMPRESS").ToBool();
  const int64_t limit = ChunkLimit(in);
  std::string chunk;
  {
    TFileUse file(*SystemState().FileReadCache, path, false);
    chunk = ReadChunk(file.Handle(), path, position, count, limit);
  }
  const int32_t read = static_cast<int32_t>(chunk.size());
  const bool packed = compress && chunk.size() > kPlainChunkBytes;
  if (packed) chunk = ZlibCompress(chunk);
  const int32_t packedBytes = packed ? static_cast<int32_t>(chunk.size()) : 0;
  out->SetValue("NBYTES", read);
  out->SetValue("BUFFER", Variant(std::move(chunk)));
  if (!compress) return;
  out->SetValue("COMPBYTES", packedBytes);
  out->SetValue("COMPRESS", packed);
}

void FilesWriteFile(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  // Everything the call sends is checked before a file or folder is made.
  const int32_t position = IntParam(in, "POSITION");
  CheckPosition(position, FileServiceFolder(in->ServerFolder()) + ParamText(in, "FILENAME"));
  const int32_t declared = std::max(0, IntParam(in, "NBYTES"));
  const size_t hint = static_cast<size_t>(std::max(0, IntParam(in, "COMPBYTES")));
  const int64_t limit = ChunkLimit(in);
  std::string buffer = ParamText(in, "BUFFER");
  if (buffer.size() > static_cast<size_t>(declared)) buffer.resize(static_cast<size_t>(declared));
  CheckChunk(static_cast<int64_t>(buffer.size()), limit);
  if (!buffer.empty() && ParamValue(in, "COMPRESS").ToBool())
    buffer = ZlibDecompress(buffer, hint, static_cast<size_t>(limit));
  if (!buffer.empty()) CheckFileSize(position + static_cast<int64_t>(buffer.size()), FileSizeLimit(in));
  const std::string target = WriteTarget(in);
  SystemState().FileReadCache->FreeIfIdle(target);
  size_t written = 0;
  {
    TFileUse file(*SystemState().FileWriteCache, target, true);
    if (!buffer.empty()) written = WriteChunk(file.Handle(), target, position, buffer);
  }
  out->SetValue("NBYTES", static_cast<int32_t>(written));
  out->SetValue("FILENAME", FileServiceName(FileServiceFolder(in->ServerFolder()), target));
}

}  // namespace kuv
