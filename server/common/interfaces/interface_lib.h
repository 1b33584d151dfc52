#pragma once
// TKUVInterfaceLib: one interface library in memory, the method interfaces
// of one namespace. Opening reads the file's header and index only; each
// interface reads its header and its definitions on first use. A library is
// a file "<namespace>.kuv" in the interface folder (one-file library), or
// its header and index there and its records in "<namespace>.<prefix>.kuvo"
// files, one per library prefix (split library). Saving writes the whole
// library to a new file renamed over the old one.
//
// Every operation takes the registry's lock and then the library's own.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/stream.h"
#include "platform/os/threads.h"
#include "server/common/hash/hash_list.h"
#include "server/common/hash/object.h"
#include "server/common/interfaces/compressed_section.h"
#include "server/common/interfaces/extensions.h"

namespace kuv {

class TKUVInterface;
class TReadFileCache;
class TFileWatcher;
struct TIndexInfo;

class TKUVInterfaceLib : public TObject {
 public:
  // Empty: one-file, watched, format 37, LoadScripts from its process-wide
  // default.
  TKUVInterfaceLib();
  ~TKUVInterfaceLib() override;
  TKUVInterfaceLib(const TKUVInterfaceLib&) = delete;
  TKUVInterfaceLib& operator=(const TKUVInterfaceLib&) = delete;

  // Opens the library of a name or path (see NormalizeLibraryName and
  // ResolveLibraryFileName): loads it and watches its file. The name it was
  // opened with, or its namespace, only refreshes it (Refresh). Outside the
  // server the module loader is first asked to bring the file up to date.
  void Open(std::string_view name);
  // Reads the file's header and index (an empty file is an empty library),
  // then, even when the index fails, the extension libraries beside it.
  // Interfaces read before are freed.
  void Load();
  // An empty library that SaveToFile will write at path; nothing is read.
  void StartNewFile(const std::string& path);
  // Creates an empty file at path when there is none.
  static void CreateFileIfMissing(const std::string& path);
  // Reloads the library when its file (or an extension library's) changed on
  // disk since it was read, as the watcher told: waits up to 10 s for the
  // file to exist; reloads when its date differs and its size is above 0.
  void Refresh();
  // Writes the whole library (see interface_lib_writer.h).
  void SaveToFile();
  // Reads what a save rewrites (headers, definitions and scripts).
  void ReadAllForSave();

  // Open uses; when they fall to 0 every cached file handle is closed.
  void BeginUse();
  void EndUse();
  int UseCount() const { return use_count_.load(); }
  TCriticalSection& Mutex() const { return lock_; }

  // A new interface library.method, its definitions counted as read;
  // raises "Interface duplicada <library>.<method>" when the name exists.
  TKUVInterface& NewInterface(std::string_view library, std::string_view method, uint8_t kind);
  // The name may carry the namespace in front: the library is then opened
  // under it (Open). Raises the interface error "Interface não encontrada:"
  // + library.method. Stamps LastUse; reads nothing.
  TKUVInterface& InterfaceByName(std::string_view name);
  // As InterfaceByName, nil where the library has no such interface.
  TKUVInterface* FindByName(std::string_view name);
  // library.method (any letter case), its header read; nil when absent.
  TKUVInterface* FindInterface(std::string_view name);
  // library.method (any letter case); nothing is read and nothing stamped.
  TKUVInterface* Lookup(std::string_view name) const;
  // In the order of the upper-cased names.
  TKUVInterface& InterfaceByPosition(int position);
  int IndexOfName(std::string_view name) const;
  bool HasInterface(std::string_view name) const { return IndexOfName(name) >= 0; }
  int InterfaceCount() const;

  // A stream over the main file (empty prefix) or over a split library's
  // prefix file; the use counts while it lives.
  class TRecordStream {
   public:
    TRecordStream(TKUVInterfaceLib& library, std::unique_ptr<TStream> stream);
    ~TRecordStream();
    TRecordStream(const TRecordStream&) = delete;
    TRecordStream& operator=(const TRecordStream&) = delete;
    TStream& operator*() const { return *stream_; }

   private:
    TKUVInterfaceLib& library_;
    std::unique_ptr<TStream> stream_;
  };
  // Raises "Não foi possível acessar arquivo <path>" when the file is
  // missing and "Não foi possível abrir o arquivo <path>" when it cannot be
  // opened.
  std::unique_ptr<TRecordStream> OpenStream(std::string_view prefix);
  // The stream that holds an interface's record.
  std::unique_ptr<TRecordStream> OpenRecordStream(const TKUVInterface& intf);

  // ---- references (interface registry) ----
  // RegisterRefs of every interface, once per load.
  void BuildAllRefs();
  bool RefsBuilt() const { return refs_built_; }
  // The descriptor interface's name of a library prefix; empty when none.
  std::string Descriptor(std::string_view prefix) const;
  TKUVExtensions& Extensions() { return extensions_; }
  const std::vector<std::unique_ptr<TKUVInterfaceLib>>& SubLibraries() const { return sub_libraries_; }
  // Keeps an extension library found beside this one (until the next load).
  TKUVInterfaceLib& AddSubLibrary(std::unique_ptr<TKUVInterfaceLib> library);

  // ---- properties ----
  const std::string& Namespace() const { return namespace_; }
  const std::string& FileName() const { return file_name_; }
  const std::string& OpenedName() const { return opened_name_; }
  int Version() const { return version_; }
  int IndexKind() const { return index_kind_; }
  bool Loading() const { return loading_; }
  bool NotSplit() const { return not_split_; }
  void SetNotSplit(bool notSplit) { not_split_ = notSplit; }
  bool LoadScripts() const { return load_scripts_; }
  void SetLoadScripts(bool on) { load_scripts_ = on; }
  bool Watch() const { return watch_; }
  void SetWatch(bool watch) { watch_ = watch; }
  int64_t FileDate() const { return file_date_; }
  // Change notifications of the watcher not yet handled.
  int ChangeCount() const { return change_count_.load(); }
  void NotifyChanged() { ++change_count_; }

  // Work buffers of the record readers and writer (used under the locks).
  TSectionBuffers& Buffers() { return *buffers_; }
  TMemoryStream& WorkStream() { return work_; }

 private:
  friend class TKUVInterfaceLibWriter;
  struct TSortedInterface {
    std::string Key;  // the upper-cased name
    std::unique_ptr<TKUVInterface> Intf;
  };

  void Clear();
  void ReadIndex(TStream& stream, std::vector<TKUVInterface*>& noted);
  void AddFromEntry(const TIndexInfo& entry, std::vector<TKUVInterface*>& noted);
  TKUVInterface& Insert(std::unique_ptr<TKUVInterface> intf, bool keepSorted);
  void Sort();
  int PositionOf(const std::string& key) const;
  void EnterDescriptor(const TKUVInterface& intf);
  void DropDescriptor(const TKUVInterface& intf);
  // The newest date of the file and of the extension libraries.
  int64_t CurrentDate() const;
  void WatchFile();
  void UnwatchFile();
  TFileWatcher& AcquireWatcherOnce();
  void CloseCachedFiles();
  // Form of the file on disk when it was read (a save must then rewrite
  // every prefix when it changes).
  bool StoredSplit() const { return !stored_not_split_; }

  mutable TCriticalSection lock_;
  bool loading_ = false;
  bool refs_built_ = false;
  std::string namespace_;
  int index_kind_ = 2;
  std::atomic<int> use_count_{0};
  // Sorted by upper-cased name; owns the interfaces.
  std::vector<TSortedInterface> interfaces_;
  THashList interface_index_;  // upper-cased name -> TKUVInterface*
  std::string opened_name_;
  std::string file_name_;
  int64_t file_date_ = 0;    // the newest of loaded_date_ and the extension libraries' dates
  int64_t loaded_date_ = 0;  // the file's date just before it was read
  int version_;
  bool load_scripts_;
  TKUVExtensions extensions_;
  std::vector<std::unique_ptr<TKUVInterfaceLib>> sub_libraries_;
  std::map<std::string, std::string> descriptors_;  // upper-cased prefix -> descriptor's name
  bool not_split_ = true;
  bool stored_not_split_ = true;
  std::unique_ptr<TReadFileCache> files_;
  bool watch_ = true;
  bool watching_ = false;  // holds a use of the process-wide watcher
  TFileWatcher* watcher_ = nullptr;
  std::vector<std::string> watched_paths_;  // the file and the extension libraries' files
  std::atomic<int> change_count_{0};
  std::unique_ptr<TSectionBuffers> buffers_;
  TMemoryStream work_;

  friend class TKUVInterface;
};

}  // namespace kuv
