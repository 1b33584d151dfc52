#pragma once
// The module update loader: outside the server, keeps files of the program
// folder in step with the server's published copies. For every file the
// server publishes an update descriptor (update_descriptor.h); the loader
// caches descriptors in "_updcache/", compares checksums and ages with the
// local copy, rebuilds the file from a delta or fetches it whole, resumes
// interrupted downloads ("<file>.~tmp", download_header.h), and extracts zip
// packs. Hard dependencies come first, their descriptors in one batch.
//
// Every replacement is atomic: the new content is written to a temporary
// file beside the target, checked against the published checksum, given
// its times and renamed over the target. The local descriptor is copied
// only once the local file has the published checksum. Local paths stay
// inside the base folder. Nothing downloaded is run, registered or
// installed: fonts, COM libraries and programs to run are updated as files
// and noted in the log "DMUPD".
//
// TCustomLoader holds the algorithm; the transfers are its descendant's
// (kuv_loader.h). A loader is used by one thread at a time; processes and
// threads that update one local file take turns on a named mutex.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "server/common/loader/loader_process.h"

namespace kuv {

class TUpdateDescriptor;

// One item of a batch of transfers.
struct TRemoteFileDef {
  std::string RemotePath;
  std::string Label;
  TStream* Stream = nullptr;  // the reply is appended at its end
  int32_t Offset = 0;
  int32_t Value = 0;
};

class TCustomLoader {
 public:
  using TNotifyEvent = std::function<void(TCustomLoader& sender, int32_t value)>;
  using TFinishedEvent = std::function<void(TCustomLoader& sender)>;
  using TProgressEvent = std::function<void(TCustomLoader& sender, const std::string& text, int32_t percent)>;

  static constexpr int kAttempts = 3;
  static constexpr uint32_t kFileWait = 300000;
  static constexpr uint32_t kDependenciesWait = 600000;

  explicit TCustomLoader(TLoaderProcess& process = TLoaderProcess::Instance());
  virtual ~TCustomLoader();
  TCustomLoader(const TCustomLoader&) = delete;
  TCustomLoader& operator=(const TCustomLoader&) = delete;

  // Brings the file Name up to date (at Target; empty: the base folder +
  // Name) and answers its local path, or empty when the server does not
  // have it.
  std::string FetchFile(const std::string& name, const std::string& target = {}, bool force = false);
  // The server's files matching mask, from the cache while the global
  // version holds.
  virtual void GetFileList(const std::string& mask, std::vector<std::string>& strings) = 0;

  TNotifyEvent OnNotify;
  TFinishedEvent OnFinished;
  TProgressEvent OnProgress;

  const std::string& Name() const { return name_; }
  const std::string& Result() const { return result_; }
  bool Cancelled() const { return cancelled_; }
  bool ResumeAllowed() const { return resume_; }
  const std::string& StatusText() const { return status_text_; }
  const std::string& Label() const { return label_; }
  TLoaderProcess& Process() const { return process_; }

 protected:
  virtual void DoNotify(int32_t value);
  virtual void DoFinished();
  virtual void DoProgress(const std::string& text, int32_t percent);
  virtual void GetConnection() = 0;
  // Appends the server's bytes of remotePath from offset on to stream.
  virtual void FetchRemote(const std::string& remotePath, const std::string& label, TStream& stream,
                           int32_t offset) = 0;
  // Raises "Not supported".
  virtual void FetchBatch(std::vector<TRemoteFileDef>& items, int last);
  virtual void Disconnect() = 0;

  // Reports text unless it names a descriptor or "_version.ini"; raises
  // "Carga de módulo cancelada." once the progress handler has failed.
  void Status(const std::string& text, int32_t percent);
  void SetTransfer(const std::string& statusText, const std::string& label);
  // The cache folder + the escaped name (no extension added).
  std::string CachePath(const std::string& escapedName) const;
  // base folder + name, refused when it would leave the base folder.
  std::string BasePath(const std::string& name) const;

 private:
  struct TUpdateNeed {
    bool Needed = false;
    int64_t Age = 0;
    bool PendingExtraction = false;
    std::string DiffName;
    uint32_t Checksum = 0;
  };
  enum class TAttempt : uint8_t { Done, Missing, Repeat };

  std::string LoadModule(const std::string& name, const std::string& target, bool force);
  void LoadDependencies(const std::string& name, TUpdateDescriptor& descriptor, bool force);
  void FetchDescriptors(const std::vector<std::string>& dependencies);
  std::string UpdateFile(const std::string& name, const std::string& target, bool force);
  std::string SourceName(const std::string& name);
  TUpdateNeed NeedsUpdate(const std::string& source, const std::string& name);
  TUpdateNeed DescriptorNeeds(const std::string& source);
  TUpdateDescriptor OpenDescriptor(const std::string& name);
  bool ApplyDelta(const std::string& name, const std::string& localPath, const TUpdateNeed& need);
  void MarkMissing(const std::string& source);
  void CopyDescriptor(const std::string& source);
  void PostProcess(const std::string& source);
  void UnzipPack(const std::string& name);
  // False when the server answered nothing and no checksum was expected.
  bool DownloadFile(const std::string& remoteName, const std::string& localFile, uint32_t checksum,
                    int64_t fileTime);
  TAttempt DownloadAttempt(const std::string& remoteName, const std::string& localFile, uint32_t checksum,
                           int64_t fileTime, std::string& lastError);
  // The cached descriptor of a file name (cache folder + escaped name + ".upd").
  std::string CachedDescriptor(const std::string& name) const;

  TLoaderProcess& process_;
  std::string name_;
  std::string target_;
  std::string result_;
  bool cancelled_ = false;
  bool resume_ = true;
  std::string status_text_;
  std::string label_;
};

}  // namespace kuv
