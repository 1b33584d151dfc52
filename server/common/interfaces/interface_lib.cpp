#include "server/common/interfaces/interface_lib.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/caches/cached_file_stream.h"
#include "server/common/caches/read_file_cache.h"
#include "server/common/defs/interface_error.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/interfaces/extension_libraries.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/interfaces/file_watcher.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_file_fetcher.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_options.h"
#include "server/common/interfaces/intf_index.h"
#include "server/common/interfaces/library_errors.h"
#include "server/common/interfaces/library_file_header.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/interfaces/library_guard.h"
#include "server/common/interfaces/method_name.h"

namespace kuv {

namespace {

constexpr int kIndexBuckets = 10000;
constexpr int kHandleIdleTime = 10000;    // ms a file stays open after its last read
constexpr uint32_t kRefreshWait = 10000;  // ms a changed file may take to reappear
constexpr uint32_t kRefreshStep = 100;

}  // namespace

// ---- record streams ----

TKUVInterfaceLib::TRecordStream::TRecordStream(TKUVInterfaceLib& library, std::unique_ptr<TStream> stream)
    : library_(library), stream_(std::move(stream)) {}

TKUVInterfaceLib::TRecordStream::~TRecordStream() {
  stream_.reset();  // gives the handle back before the use ends
  library_.EndUse();
}

// ---- life ----

TKUVInterfaceLib::TKUVInterfaceLib()
    : interface_index_(kIndexBuckets),
      version_(kLibraryFormatVersion),
      load_scripts_(DefaultLoadScripts()),
      files_(std::make_unique<TReadFileCache>()),
      buffers_(std::make_unique<TSectionBuffers>()) {
  files_->SetIdleTime(kHandleIdleTime);
}

TKUVInterfaceLib::~TKUVInterfaceLib() {
  UnwatchFile();
  if (watching_) ReleaseWatcher();
}

void TKUVInterfaceLib::Clear() {
  NoteInterfaceDefsChanged();
  refs_built_ = false;
  interfaces_.clear();
  interface_index_.Clear();
  extensions_.Clear();
  sub_libraries_.clear();
  descriptors_.clear();
}

// ---- opening and loading ----

void TKUVInterfaceLib::Open(std::string_view name) {
  TLibraryGuard guard(lock_);
  std::string normalized = NormalizeLibraryName(name);
  if (normalized == opened_name_ || AnsiSameText(normalized, namespace_)) {
    Refresh();
    return;
  }
  opened_name_ = normalized;
  if (!HasFolder(normalized) && !InServer()) FetchInterfaceFile(normalized + ".kuv");
  std::string path = ResolveLibraryFileName(normalized);
  if (AnsiSameText(path, file_name_)) return;
  UnwatchFile();
  file_name_ = path;
  namespace_ = FileNamespace(path);
  RemoveAbandonedTempFiles(file_name_);  // of saves killed in the middle
  Load();
  WatchFile();
}

void TKUVInterfaceLib::Load() {
  TLibraryGuard guard(lock_);
  loading_ = true;
  // Cleared before the file is opened, so that the scan below, which runs
  // on every path, never finds the extensions of an earlier load.
  Clear();
  std::vector<TKUVInterface*> noted;
  std::exception_ptr failure;
  try {
    loaded_date_ = FileDateOf(file_name_);
    auto stream = OpenStream({});
    ReadIndex(**stream, noted);
  } catch (...) {
    failure = std::current_exception();
  }
  // What was read stays, with its extensions, when the index fails halfway.
  Sort();
  loading_ = false;
  ScanExtensionLibraries(*this, noted);
  file_date_ = CurrentDate();
  if (failure) std::rethrow_exception(failure);
}

void TKUVInterfaceLib::ReadIndex(TStream& stream, std::vector<TKUVInterface*>& noted) {
  version_ = kLibraryFormatVersion;
  index_kind_ = 2;
  not_split_ = stored_not_split_ = true;
  if (stream.GetSize() == 0) return;
  stream.SetPosition(0);
  TLibraryFileHeader header = ReadLibraryFileHeader(stream);
  version_ = header.Version;
  not_split_ = stored_not_split_ = header.NotSplit;
  std::unique_ptr<TKUVIntfIndex> index = CreateIntfIndex(version_, 0);
  index->ReadIndex(stream);
  index_kind_ = index->IndexKind();
  if (header.Count > index->Count()) RaiseCorruptLibrary("índice menor que o número de interfaces"_w);
  interfaces_.reserve(header.Count);
  TIndexInfo entry;
  for (int i = 0; i < header.Count; ++i) {
    index->GetEntry(i, entry);
    AddFromEntry(entry, noted);
  }
}

void TKUVInterfaceLib::AddFromEntry(const TIndexInfo& entry, std::vector<TKUVInterface*>& noted) {
  if (FilterDeleted() && entry.Deleted && version_ > 16) return;
  if (interface_index_.Contains(InterfaceKey(entry.Name)))
    throw TKUVInterfaceError("Interface duplicada " + NamePrefix(entry.Name) + "." + NameShort(entry.Name));
  auto intf = std::make_unique<TKUVInterface>(*this, entry.Name, entry.Kind);
  intf->TakeEntry(entry);
  TKUVInterface& added = Insert(std::move(intf), false);
  if (added.Kind() == kIntfDescriptor) EnterDescriptor(added);
  if (!entry.LinkName.empty() && entry.LinkKind == 2) noted.push_back(&added);
}

void TKUVInterfaceLib::StartNewFile(const std::string& path) {
  TLibraryGuard guard(lock_);
  UnwatchFile();
  Clear();
  file_name_ = LocalPath(path);
  namespace_ = opened_name_ = FileNamespace(file_name_);
  version_ = kLibraryFormatVersion;
  index_kind_ = 2;
  stored_not_split_ = not_split_;
  loaded_date_ = file_date_ = 0;
}

void TKUVInterfaceLib::CreateFileIfMissing(const std::string& path) {
  int fd = ::open(LocalPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno != EEXIST) RaiseLastOSError("Cannot create file " + path);
}

void TKUVInterfaceLib::Refresh() {
  if (change_count_.exchange(0) <= 0) return;
  for (uint32_t waited = 0; !FileExists(file_name_) && waited < kRefreshWait; waited += kRefreshStep)
    Sleep(kRefreshStep);
  if (!FileExists(file_name_)) return;
  TLibraryGuard guard(lock_);
  CloseCachedFiles();
  int64_t date = CurrentDate();
  if ((date == 0 || date != file_date_) && FileSize(file_name_) > 0) {
    Load();
    WatchFile();
  }
}

int64_t TKUVInterfaceLib::CurrentDate() const {
  int64_t date = FileDateOf(file_name_);
  for (const auto& sub : sub_libraries_) date = std::max(date, FileDateOf(sub->file_name_));
  return date;
}

TKUVInterfaceLib& TKUVInterfaceLib::AddSubLibrary(std::unique_ptr<TKUVInterfaceLib> library) {
  TLibraryGuard guard(lock_);
  sub_libraries_.push_back(std::move(library));
  return *sub_libraries_.back();
}

// ---- the watcher ----

void TKUVInterfaceLib::WatchFile() {
  if (!watch_ || file_name_.empty()) return;
  UnwatchFile();
  TFileWatcher& watcher = AcquireWatcherOnce();
  auto add = [&](const std::string& path, int64_t date) {
    watcher.Watch(path, this, date, [this] {
      NotifyChanged();
      // The next lookup goes to the registry, which reloads the library.
      NoteInterfaceDefsChanged();
    });
    watched_paths_.push_back(path);
  };
  add(file_name_, loaded_date_);
  for (const auto& sub : sub_libraries_) add(sub->file_name_, sub->loaded_date_);
}

void TKUVInterfaceLib::UnwatchFile() {
  if (!watching_) return;
  TFileWatcher& watcher = AcquireWatcherOnce();
  for (const std::string& path : watched_paths_) watcher.Unwatch(path, this);
  watched_paths_.clear();
}

TFileWatcher& TKUVInterfaceLib::AcquireWatcherOnce() {
  if (!watching_) {
    watcher_ = &AcquireWatcher();
    watching_ = true;
  }
  return *watcher_;
}

// ---- uses and streams ----

void TKUVInterfaceLib::BeginUse() { ++use_count_; }

void TKUVInterfaceLib::EndUse() {
  if (--use_count_ == 0) CloseCachedFiles();
}

void TKUVInterfaceLib::CloseCachedFiles() { files_->ExpireAll(); }

std::unique_ptr<TKUVInterfaceLib::TRecordStream> TKUVInterfaceLib::OpenStream(std::string_view prefix) {
  bool prefixFile = StoredSplit() && !prefix.empty();
  std::string path = prefixFile ? PrefixFileName(file_name_, prefix) : file_name_;
  if (prefixFile && !InServer()) FetchInterfaceFile(ExtractFileName(path));
  BeginUse();
  try {
    std::unique_ptr<TStream> stream;
    try {
      stream = std::make_unique<TCachedFileStream>(*files_, path);
    } catch (const Exception&) {
      if (!FileExists(path)) throw TKUVInterfaceError(std::string("Não foi possível acessar arquivo "_w) + path);
      throw TKUVInterfaceError(std::string("Não foi possível abrir o arquivo "_w) + path);
    }
    return std::make_unique<TRecordStream>(*this, std::move(stream));
  } catch (...) {
    EndUse();
    throw;
  }
}

std::unique_ptr<TKUVInterfaceLib::TRecordStream> TKUVInterfaceLib::OpenRecordStream(const TKUVInterface& intf) {
  return OpenStream(StoredSplit() ? intf.Prefix() : std::string());
}

// ---- the interfaces ----

TKUVInterface& TKUVInterfaceLib::Insert(std::unique_ptr<TKUVInterface> intf, bool keepSorted) {
  std::string key = InterfaceKey(intf->GetName());
  TKUVInterface* added = intf.get();
  interface_index_.Add(key, added);
  TSortedInterface item{key, std::move(intf)};
  if (keepSorted) {
    auto at = std::lower_bound(interfaces_.begin(), interfaces_.end(), item.Key,
                               [](const TSortedInterface& a, const std::string& k) { return a.Key < k; });
    interfaces_.insert(at, std::move(item));
  } else {
    interfaces_.push_back(std::move(item));
  }
  return *added;
}

void TKUVInterfaceLib::Sort() {
  std::sort(interfaces_.begin(), interfaces_.end(),
            [](const TSortedInterface& a, const TSortedInterface& b) { return a.Key < b.Key; });
}

int TKUVInterfaceLib::PositionOf(const std::string& key) const {
  auto at = std::lower_bound(interfaces_.begin(), interfaces_.end(), key,
                             [](const TSortedInterface& a, const std::string& k) { return a.Key < k; });
  return at != interfaces_.end() && at->Key == key ? static_cast<int>(at - interfaces_.begin()) : -1;
}

TKUVInterface& TKUVInterfaceLib::NewInterface(std::string_view library, std::string_view method, uint8_t kind) {
  TLibraryGuard guard(lock_);
  std::string name = std::string(library) + "." + std::string(method);
  if (Lookup(name) != nullptr) throw TKUVInterfaceError("Interface duplicada " + name);
  TKUVInterface& added = Insert(std::make_unique<TKUVInterface>(*this, name, kind), true);
  if (kind == kIntfDescriptor) EnterDescriptor(added);
  return added;
}

TKUVInterface* TKUVInterfaceLib::Lookup(std::string_view name) const {
  TLibraryGuard guard(lock_);
  void* data = nullptr;
  return interface_index_.Find(InterfaceKey(name), data) ? static_cast<TKUVInterface*>(data) : nullptr;
}

TKUVInterface& TKUVInterfaceLib::InterfaceByName(std::string_view name) {
  if (TKUVInterface* intf = FindByName(name)) return *intf;
  throw TKUVInterfaceError(std::string("Interface não encontrada:"_w) + LibraryMethodOf(name));
}

TKUVInterface* TKUVInterfaceLib::FindByName(std::string_view name) {
  TLibraryGuard guard(lock_);
  TMethodName parts = SplitMethodName(name);
  if (!parts.Namespace.empty()) Open(parts.Namespace);
  TKUVInterface* intf = Lookup(LibraryMethodOf(name));
  if (intf != nullptr) intf->StampLastUse();
  return intf;
}

TKUVInterface* TKUVInterfaceLib::FindInterface(std::string_view name) {
  TLibraryGuard guard(lock_);
  TKUVInterface* intf = Lookup(name);
  if (intf != nullptr) {
    intf->LoadHeader();
    intf->StampLastUse();
  }
  return intf;
}

TKUVInterface& TKUVInterfaceLib::InterfaceByPosition(int position) {
  TLibraryGuard guard(lock_);
  if (position < 0 || position >= InterfaceCount())
    throw Exception("List index out of bounds (" + std::to_string(position) + ")");
  TKUVInterface& intf = *interfaces_[static_cast<size_t>(position)].Intf;
  intf.StampLastUse();
  return intf;
}

int TKUVInterfaceLib::IndexOfName(std::string_view name) const {
  TLibraryGuard guard(lock_);
  return PositionOf(InterfaceKey(name));
}

int TKUVInterfaceLib::InterfaceCount() const {
  TLibraryGuard guard(lock_);
  return static_cast<int>(interfaces_.size());
}

// ---- references ----

void TKUVInterfaceLib::EnterDescriptor(const TKUVInterface& intf) {
  descriptors_.emplace(InterfaceKey(intf.Prefix()), intf.GetName());
}

void TKUVInterfaceLib::DropDescriptor(const TKUVInterface& intf) {
  auto it = descriptors_.find(InterfaceKey(intf.Prefix()));
  if (it != descriptors_.end() && it->second == intf.GetName()) descriptors_.erase(it);
}

std::string TKUVInterfaceLib::Descriptor(std::string_view prefix) const {
  TLibraryGuard guard(lock_);
  auto it = descriptors_.find(InterfaceKey(prefix));
  return it == descriptors_.end() ? std::string() : it->second;
}

void TKUVInterfaceLib::BuildAllRefs() {
  TLibraryGuard guard(lock_);
  if (refs_built_) return;
  for (auto& item : interfaces_) {
    if (item.Intf->HeaderLoaded())
      item.Intf->RegisterRefs();
    else
      item.Intf->LoadHeader();
  }
  refs_built_ = true;
}

}  // namespace kuv
