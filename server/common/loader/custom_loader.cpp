/*
 * Brings one file and its hard dependencies up to date from published descriptors. FetchFile runs
 * LoadModule, which first refreshes the cached descriptor, then updates the dependencies and last
 * the file itself. UpdateFile does the work for one file under a named mutex: it decides whether
 * an update is needed, tries a delta, falls back to a whole download, and then copies the
 * descriptor beside the file and handles packs. The cached descriptor stands for what is published
 * and the one in the base folder for what is installed, so the order of these writes matters.
 */
#include "server/common/loader/custom_loader.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"
#include "platform/os/safe_join.h"
#include "platform/os/temp_files.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/loader/delta_file.h"
#include "server/common/loader/download_header.h"
#include "server/common/loader/file_install.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/loader/unzip_pack.h"
#include "server/common/loader/update_descriptor.h"
#include "server/common/loader/update_names.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

constexpr const char* kLoaderLog = "DMUPD";
constexpr const char* kDownloadSuffix = ".~tmp";
// Without a global version a cached descriptor is fetched again once it is this old.
constexpr std::time_t kDescriptorLifetime = 5 * 60;

// Holds a named mutex taken with a time limit.
class TTimedMutexHold {
 public:
  // The wait can run out, so callers must ask Held() before they rely on the mutex; the destructor
  // releases it only if it was obtained.
  TTimedMutexHold(TMutex& mutex, uint32_t milliseconds) : mutex_(mutex), held_(mutex.TryAcquire(milliseconds)) {}
  ~TTimedMutexHold() {
    if (held_) mutex_.Release();
  }
  TTimedMutexHold(const TTimedMutexHold&) = delete;
  TTimedMutexHold& operator=(const TTimedMutexHold&) = delete;
  bool Held() const { return held_; }

 private:
  TMutex& mutex_;
  bool held_;
};

std::string FileExtUpper(const std::string& name) { return UpperCaseAscii(ExtractFileExt(LocalPath(name))); }

bool IsVersionFile(const std::string& text) {
  return SameTextAscii(ExtractFileName(LocalPath(text)), kVersionFileName);
}

}  // namespace

TCustomLoader::TCustomLoader(TLoaderProcess& process) : process_(process) {}

TCustomLoader::~TCustomLoader() = default;

void TCustomLoader::DoNotify(int32_t value) {
  if (OnNotify) OnNotify(*this, value);
}

void TCustomLoader::DoFinished() {
  if (OnFinished) OnFinished(*this);
}

void TCustomLoader::DoProgress(const std::string& text, int32_t percent) {
  if (OnProgress) OnProgress(*this, text, percent);
}

// Reached only when the descriptor of a hard dependency has to be fetched; a descendant that
// serves such modules must override it.
void TCustomLoader::FetchBatch(std::vector<TRemoteFileDef>&, int) { throw Exception("Not supported"); }

std::string TCustomLoader::BasePath(const std::string& name) const { return SafeJoin(process_.BaseFolder(), name); }

std::string TCustomLoader::CachePath(const std::string& escapedName) const {
  return BasePath(std::string(kUpdateCacheFolder) + "/" + escapedName);
}

// The extension is added before the escaping, so this gives the same path that DescriptorNeeds and
// MarkMissing build from a descriptor's name.
std::string TCustomLoader::CachedDescriptor(const std::string& name) const {
  return CachePath(EscapedUpdateName(name + std::string(kDescriptorExt)));
}

void TCustomLoader::SetTransfer(const std::string& statusText, const std::string& label) {
  status_text_ = statusText;
  label_ = label;
}

void TCustomLoader::Status(const std::string& text, int32_t percent) {
  // Tested before the names that go unreported, so a cancelled load also stops while a descriptor
  // is being transferred.
  if (cancelled_) throw Exception(std::string("Carga de módulo cancelada."_w));
  if (IsDescriptorName(text) || IsVersionFile(text)) return;
  status_text_ = text;
  try {
    DoProgress(text, percent);
  } catch (...) {
    // An exception from the progress handler is the way to cancel. The flag makes DownloadAttempt
    // rethrow it instead of trying again.
    cancelled_ = true;
    throw;
  }
}

std::string TCustomLoader::FetchFile(const std::string& name, const std::string& target, bool force) {
  name_ = name;
  target_ = target;
  // Cancellation lasts for one call, while resume_ is not reset here. If LoadModule throws,
  // result_ keeps its earlier value and OnFinished is not called.
  cancelled_ = false;
  result_ = LoadModule(name, target, force);
  DoFinished();
  return result_;
}

std::string TCustomLoader::LoadModule(const std::string& name, const std::string& target, bool force) {
  uint64_t start = GetTickCount64();
  // Disconnects on every way out, exceptions included. Errors are swallowed because one that left
  // a destructor would end the process.
  struct TDisconnectAtEnd {
    TCustomLoader& Loader;
    ~TDisconnectAtEnd() {
      try {
        Loader.Disconnect();
      } catch (...) {
      }
    }
  } disconnect{*this};
  std::string localPath;
  // A module already marked as loaded is answered by its path alone, with no look at the
  // descriptor, even when force is set.
  if (process_.IsLoaded(name)) {
    localPath = target.empty() ? BasePath(name) : target;
  } else {
    TUpdateDescriptor descriptor = OpenDescriptor(name);
    // With no published file the path stays empty and the name is not marked, so the next call
    // asks again.
    if (descriptor.Exists()) {
      LoadDependencies(name, descriptor, force);
      localPath = UpdateFile(name, target, force);
      if (!FileExists(localPath)) {
        // What the server does not have has no local path.
        TIniFile cached(CachedDescriptor(name));
        cached.WriteBool(kAttributes, "Exists", false);
        cached.WriteString(kAttributes, "GlobalVersion", process_.GlobalVersion());
        localPath.clear();
      }
      process_.MarkLoaded(name);
    }
  }
  OutputDebugString("Module loaded " + name + ":" + std::to_string(GetTickCount64() - start));
  return localPath;
}

void TCustomLoader::LoadDependencies(const std::string& name, TUpdateDescriptor& descriptor, bool force) {
  std::vector<std::string> dependencies;
  // Dependencies that are themselves descriptors are dropped, since the batch below adds the
  // descriptor extension to each name.
  for (const std::string& dependency : descriptor.HardDependencies())
    if (FileExtUpper(dependency) != ".UPD") dependencies.push_back(dependency);
  if (dependencies.empty()) return;
  OutputDebugString("loading upds");
  {
    TTimedMutexHold hold(process_.DepsMutex(), kDependenciesWait);
    // If the ten-minute wait runs out, the batch is skipped and UpdateFile goes by the descriptors
    // already in the cache.
    if (hold.Held()) FetchDescriptors(dependencies);
  }
  OutputDebugString("finished loading upds");
  // This calls UpdateFile and not LoadModule, so the dependencies of a dependency are not
  // followed.
  for (const std::string& dependency : dependencies) UpdateFile(NameFolder(name) + dependency, {}, force);
}

// The descriptors of the dependencies that need one, in one batch; each
// arrives in a temporary file renamed into place when it is not empty.
void TCustomLoader::FetchDescriptors(const std::vector<std::string>& dependencies) {
  // The items of the batch hold plain pointers to these streams. Each stream has its own heap
  // object, so the pointers stay valid when the vector grows and moves its elements.
  struct TArrival {
    std::string Path;
    std::unique_ptr<TFileStream> Stream;
  };
  std::vector<TArrival> arrivals;
  std::vector<TRemoteFileDef> items;
  for (const std::string& dependency : dependencies) {
    std::string path = CachedDescriptor(dependency);
    TUpdateNeed need = DescriptorNeeds(path);
    if (need.Needed) {
      if (!ForceDirectories(ExtractFilePath(path))) throw Exception("Can not create dir");
      arrivals.push_back({path, std::make_unique<TFileStream>(path + kDownloadSuffix, FileMode::Create)});
      items.push_back({"apps\\" + dependency + std::string(kDescriptorExt), "", arrivals.back().Stream.get(), 0, 0});
    }
    // An extraction that failed or was interrupted earlier is tried again here, whether or not the
    // descriptor itself is fetched.
    if (need.PendingExtraction) UnzipPack(dependency);
  }
  if (items.empty()) return;
  try {
    // The second argument is the index of the last item, 2 for a batch of three.
    FetchBatch(items, static_cast<int>(items.size()) - 1);
  } catch (...) {
    // A failed batch replaces no cached descriptor: each stream is closed, its temporary file is
    // deleted, and the error goes on to the caller.
    for (TArrival& arrival : arrivals) {
      arrival.Stream.reset();
      DeleteFile(arrival.Path + kDownloadSuffix);
    }
    throw;
  }
  for (TArrival& arrival : arrivals) {
    int64_t size = arrival.Stream->GetSize();
    arrival.Stream.reset();
    std::string temp = arrival.Path + kDownloadSuffix;
    // An empty reply or a failed rename raises nothing and leaves the cached descriptor as it was.
    if (size > 0 && RenameFile(temp, arrival.Path)) continue;
    DeleteFile(temp);
  }
}

std::string TCustomLoader::UpdateFile(const std::string& name, const std::string& target, bool force) {
  std::string localPath = target.empty() ? BasePath(name) : target;
  // The name comes from the local path, so only updates of the same target wait for each other,
  // for up to five minutes.
  TMutex mutex("DMUPD_" + MutexNamePart(localPath));
  TTimedMutexHold hold(mutex, kFileWait);
  if (!hold.Held()) throw Exception("Error waiting for file update of " + name);
  std::string source = SourceName(name);
  // Decided after the mutex is held, so a caller that waited sees what the previous holder
  // installed and can return without a transfer.
  TUpdateNeed need = NeedsUpdate(source, name);
  if (!force && !need.Needed) return localPath;
  bool applied = !need.DiffName.empty() && ApplyDelta(name, localPath, need);
  if (!applied && !DownloadFile(source, localPath, need.Checksum, need.Age)) MarkMissing(source);
  // A descriptor has no descriptor of its own, so there is nothing to copy or unpack for it.
  if (IsDescriptorName(source)) return localPath;
  // NeedsUpdate takes the installed checksum from the copied descriptor, so copying it beside an
  // outdated file would make that file look current. A checksum of 0 means none is expected, and
  // the file's presence is enough.
  if (FileExists(localPath) && (need.Checksum == 0 || FileChecksum(localPath) == need.Checksum))
    CopyDescriptor(source);
  PostProcess(source);
  return localPath;
}

std::string TCustomLoader::SourceName(const std::string& name) {
  if (IsDescriptorName(name)) return name;
  std::string source = TUpdateDescriptor(CachedDescriptor(name)).SourceFor(process_.WindowsVersion());
  // The descriptor may name another source for this Windows version; otherwise the file is its own
  // source.
  return source.empty() ? name : source;
}

TCustomLoader::TUpdateNeed TCustomLoader::NeedsUpdate(const std::string& source, const std::string& name) {
  if (IsDescriptorName(source)) return DescriptorNeeds(source);
  TUpdateNeed need;
  TUpdateDescriptor cached(CachedDescriptor(source));
  need.Checksum = cached.CheckSum();
  need.Age = cached.Age();
  std::string local = BasePath(name);
  if (!FileExists(local)) {
    // With no local file there is nothing to apply a delta to, so DiffName stays empty and only a
    // published file counts as needed.
    need.Needed = cached.Exists();
    return need;
  }
  // The installed checksum is read from the local descriptor; the file itself is not hashed here.
  uint32_t localSum = TUpdateDescriptor(BasePath(source + std::string(kDescriptorExt))).CheckSum();
  int64_t fileAge = FileDosDateTime(local);
  need.DiffName = cached.DiffFileFor(localSum);
  // Both the checksum and the age must differ. A published checksum of 7 against a local 5 still
  // gives no update when the ages are equal or the published age is 0.
  need.Needed = need.Checksum != localSum && need.Age != fileAge && need.Age != 0;
  return need;
}

TCustomLoader::TUpdateNeed TCustomLoader::DescriptorNeeds(const std::string& source) {
  std::string path = source;
  std::string cacheFolder = CachePath("");
  // Callers pass either a full path in the cache folder or a bare descriptor name; only the latter
  // still has to be escaped and placed in the cache.
  if (!SameTextAscii(ExcludeTrailingPathDelimiter(ExtractFilePath(LocalPath(source))),
                     ExcludeTrailingPathDelimiter(cacheFolder)))
    path = CachePath(EscapedUpdateName(source));
  TUpdateNeed need;
  std::optional<TFileInfo> info = GetFileInfo(path);
  if (!info) {
    need.Needed = true;
    return need;
  }
  std::string version = process_.GlobalVersion();
  if (version.empty()) {
    std::time_t age = std::time(nullptr) - static_cast<std::time_t>(info->ModifiedNs / 1000000000);
    // The absolute value also catches file times in the future: 400 seconds either way is past the
    // limit of 300, while exactly 300 is not.
    need.Needed = std::llabs(static_cast<long long>(age)) > kDescriptorLifetime;
    return need;
  }
  TUpdateDescriptor descriptor(path);
  need.Needed = descriptor.GlobalVersion() != version;
  need.PendingExtraction = descriptor.Flag("UnzipPackPending");
  need.Age = descriptor.Age();
  return need;
}

TUpdateDescriptor TCustomLoader::OpenDescriptor(const std::string& name) {
  std::string path = CachedDescriptor(name);
  // The need is already established, so force is set and the target is the cache path itself.
  if (DescriptorNeeds(path).Needed) UpdateFile(name + std::string(kDescriptorExt), path, true);
  std::string version = process_.GlobalVersion();
  if (FileExists(path) && !version.empty()) {
    TIniFile descriptor(path);
    // Without this stamp a descriptor that carries no version would differ from the global one and
    // be fetched again at every call.
    if (descriptor.ReadString(kAttributes, "GlobalVersion", "").empty())
      descriptor.WriteString(kAttributes, "GlobalVersion", version);
  }
  return TUpdateDescriptor(path);
}

// Rebuilds the file from its delta; false (and the whole file is fetched)
// on any failure.
bool TCustomLoader::ApplyDelta(const std::string& name, const std::string& localPath, const TUpdateNeed& need) {
  try {
    std::string deltaPath = BasePath(need.DiffName);
    // No checksum is expected for the delta itself, so it is not resumed. The result is what gets
    // checked, when InstallFile compares it with the published checksum.
    DownloadFile(need.DiffName, deltaPath, 0, need.Age);
    if (!FileExists(deltaPath)) return false;
    TFileStream delta(deltaPath, FileMode::OpenRead);
    // This also moves the stream past the header, to where ApplyStreamDiff has to start.
    if (!ReadDeltaFileHeader(delta, need.Checksum)) return false;
    TFileStream old(BasePath(name), FileMode::OpenRead);
    return InstallFile(
        localPath, [&](TStream& out) { ApplyStreamDiff(delta, old, out, {}); }, need.Checksum,
        static_cast<uint32_t>(need.Age));
  } catch (const std::exception& e) {
    LogWrite(1, "Delta " + need.DiffName + " de " + name + ": " + e.what(), kLoaderLog);
    return false;
  }
}

void TCustomLoader::MarkMissing(const std::string& source) {
  bool descriptor = IsDescriptorName(source);
  TIniFile cached(descriptor ? CachePath(EscapedUpdateName(source)) : CachedDescriptor(source));
  if (!descriptor) cached.WriteBool(kAttributes, "Exists", false);
  // With the current version stamped, DescriptorNeeds does not ask for this descriptor again until
  // the global version changes.
  cached.WriteString(kAttributes, "GlobalVersion", process_.GlobalVersion());
}

void TCustomLoader::CopyDescriptor(const std::string& source) {
  std::string cached = CachedDescriptor(source);
  std::string local = BasePath(source + std::string(kDescriptorExt));
  if (cached == local || !FileExists(cached)) return;
  WriteFileAtomic(local, ReadFileBytes(cached));
}

void TCustomLoader::PostProcess(const std::string& source) {
  TUpdateDescriptor local(BasePath(source + std::string(kDescriptorExt)));
  if (local.Flag("IsPack")) UnzipPack(source);
  for (const char* flag : {"IsFont", "IsCOMObj", "ExecWhenUpd"})
    if (local.Flag(flag))
      LogWrite(0, "Arquivo " + source + " atualizado; " + flag + std::string(" não se aplica a este sistema"_w), kLoaderLog);
}

void TCustomLoader::UnzipPack(const std::string& name) {
  TIniFile cached(CachedDescriptor(name));
  // Set before the extraction starts and removed only on success, so an interrupted run leaves the
  // mark that makes FetchDescriptors try again.
  cached.WriteBool(kAttributes, "UnzipPackPending", true);
  try {
    ExtractPack(BasePath(name), process_.BaseFolder());
    cached.DeleteKey(kAttributes, "UnzipPackPending");
  } catch (const std::exception& e) {
    // A failed extraction does not fail the update; its message is kept in the cached descriptor.
    cached.WriteString(kAttributes, "MsgUnzipPack", e.what());
  }
}

bool TCustomLoader::DownloadFile(const std::string& remoteName, const std::string& localFile, uint32_t checksum,
                                 int64_t fileTime) {
  std::string lastError;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    label_ = AttemptLabel(attempt);
    TAttempt outcome = DownloadAttempt(remoteName, localFile, checksum, fileTime, lastError);
    // Done and Missing end the loop as true and false. Only Repeat uses up an attempt, and after
    // the third the last error goes into the exception.
    if (outcome != TAttempt::Repeat) return outcome == TAttempt::Done;
  }
  throw Exception(std::string("Não foi possível atualizar o arquivo "_w) + localFile +
                  std::string(" mesmo após "_w) + std::to_string(kAttempts) +
                  std::string(" tentativas. O arquivo pode estar corrompido no servidor, por favor contacte o "
                              "administrador.\r\n\r\nÚltimo erro:"_w) +
                  lastError);
}

TCustomLoader::TAttempt TCustomLoader::DownloadAttempt(const std::string& remoteName, const std::string& localFile,
                                                       uint32_t checksum, int64_t fileTime, std::string& lastError) {
  std::string tempName = localFile + kDownloadSuffix;
  std::unique_ptr<TFileStream> temp;
  int64_t offset = 0;
  bool resumed = false;
  // Resuming needs an expected checksum, because the header that ties a partial file to its
  // content is written only then.
  if (FileExists(tempName) && checksum != 0 && resume_) {
    temp = std::make_unique<TFileStream>(tempName, FileMode::OpenReadWrite);
    if (ReadDownloadHeader(*temp, checksum)) {
      // The header is not part of the content: a partial file of the header plus 5000 bytes
      // resumes at 5000.
      offset = temp->GetSize() - kDownloadHeaderSize;
      resumed = true;
    } else {
      temp->SetSize(0);  // another file's download
    }
  } else {
    std::string folder = ExtractFilePath(localFile);
    if (folder.empty() || !ForceDirectories(folder)) throw Exception("Can not create dir");
    try {
      temp = std::make_unique<TFileStream>(tempName, FileMode::Create, 0600);
    } catch (const Exception&) {
      // When no file can be created beside the target, a general temporary file takes over, and
      // this loader stops looking for partial downloads from then on.
      resume_ = false;
      TTempFile fallback = CreateTempFile("dl");
      tempName = fallback.FileName;
      temp = std::make_unique<TFileStream>(tempName, FileMode::OpenReadWrite);
    }
  }
  // FetchRemote takes a 32-bit offset. Raised outside the try block below, this error ends the
  // download instead of leading to another attempt.
  if (offset > INT32_MAX) throw Exception("Download past 2 GB cannot resume: " + localFile);
  // Received bytes are appended, so a resumed file must be at its end; a new or emptied one is
  // then at 0, where the header belongs.
  temp->Seek(0, SeekOrigin::End);
  if (checksum != 0 && !resumed) WriteDownloadHeader(*temp, checksum);
  // Kept for the next attempt (or run) to resume when a checksum is expected.
  auto dropTemp = [&] {
    temp.reset();
    DeleteFile(tempName);
  };
  try {
    std::string early = BasePath("_new/" + remoteName);
    // A copy already waiting in "_new/" replaces the transfer, but only if the whole of it has the
    // expected checksum. Just the part after offset is then copied.
    if (checksum != 0 && FileExists(early) && FileChecksum(early) == checksum) {
      TFileStream source(early, FileMode::OpenRead);
      source.SetPosition(offset);
      if (source.GetSize() > offset) temp->CopyFrom(source, source.GetSize() - offset);
    } else {
      FetchRemote(RemoteFileName(remoteName), label_, *temp, static_cast<int32_t>(offset));
    }
  } catch (const ERemoteFileError&) {
    // This kind of error is passed on at once and not retried. A partial file stays only if a
    // checksum allows it to be resumed.
    if (checksum == 0) dropTemp();
    throw;
  } catch (const std::exception& e) {
    lastError = e.what();
    if (checksum == 0) dropTemp();
    if (cancelled_) throw;
    return TAttempt::Repeat;
  }
  int64_t header = checksum != 0 ? kDownloadHeaderSize : 0;
  if (temp->GetSize() <= header) {
    dropTemp();  // nothing published: the local file stays as it is
    // With a checksum expected, an empty reply counts as Done, so UpdateFile does not mark the
    // source as missing.
    return checksum != 0 ? TAttempt::Done : TAttempt::Missing;
  }
  std::optional<uint32_t> times;
  if (checksum != 0) times = static_cast<uint32_t>(fileTime);
  bool installed = InstallFile(
      localFile,
      [&](TStream& out) {
        // The transfer left the stream at its end, and the header must not reach the installed
        // file.
        temp->SetPosition(header);
        out.CopyFrom(*temp, temp->GetSize() - header);
      },
      checksum, times);
  // Dropped even when the checksum did not match, so the next attempt starts from zero instead of
  // resuming a complete but wrong file.
  dropTemp();
  if (installed) return TAttempt::Done;
  lastError = "Checksum do arquivo recebido difere do publicado: " + localFile;
  return TAttempt::Repeat;
}

}  // namespace kuv
