/*
 * Holds a parsed file and its extension list as two cache entries, each owned by a THold from
 * CacheAcquire to CacheRelease. The constructor acquires both, returns at once if both are filled,
 * and otherwise reads and parses the file into fresh objects. These become visible through Keep
 * only after the whole read succeeded, and the THold destructor hands them to the cache. A
 * per-thread set of held names turns a recursive read into an exception.
 */
#include "dimmod/md_metadata_document.h"

#include <set>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_object_cache.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

class TCachedDocument : public TObject {
 public:
  TxpObjModelEx Xml;
};

class TCachedNames : public TObject {
 public:
  TStringList Items;
};

// The cache names this thread holds: acquiring one of them again would
// wait for itself.
std::set<std::string>& HeldByThisThread() {
  thread_local std::set<std::string> held;
  return held;
}

}  // namespace

// One cache entry from acquiring to releasing; a fresh object goes into the
// empty entry only after Keep (a good read).
class TMetadataDocument::THold {
 public:
  explicit THold(std::string name) : name_(std::move(name)) {
    // Must come before CacheAcquire, which would block on a name this thread holds. The name is
    // not erased on this throw, as it belongs to the outer hold. The message drops the prefix:
    // "xml.sales.mdo" is shown as "sales.mdo".
    if (!HeldByThisThread().insert(name_).second)
      throw Exception(std::string("Referência circular detectada na leitura de "_w) + name_.substr(name_.find('.') + 1));
    try {
      cached_ = CacheAcquire(name_);
    } catch (...) {
      // The destructor does not run when a constructor throws, so the name is taken out here.
      HeldByThisThread().erase(name_);
      throw;
    }
  }
  ~THold() {
    // Without Keep this is null: the entry is released empty and made_ frees the partly read
    // object.
    TObject* obj = cached_ ? cached_ : kept_.release();
    CacheRelease(name_, obj);
    delete obj;  // a fresh object the cache did not take
    HeldByThisThread().erase(name_);
  }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;

  bool Cached() const { return cached_ != nullptr; }
  template <class T>
  T& Fresh() {
    made_ = std::make_unique<T>();
    return static_cast<T&>(*made_);
  }
  void Keep() { kept_ = std::move(made_); }
  template <class T>
  T& Get() {
    // Needs a cached object or an earlier Keep; otherwise kept_ is null.
    return static_cast<T&>(cached_ ? *cached_ : *kept_);
  }

 private:
  std::string name_;
  TObject* cached_ = nullptr;
  std::unique_ptr<TObject> made_;
  std::unique_ptr<TObject> kept_;
};

TMetadataDocument::TMetadataDocument(IMDOMetaStorage* storage, const std::string& storageName,
                                     const std::string& cacheName, const std::string& extensionPrefix)
    : cache_name_(cacheName) {
  LoadingStep(cacheName, [&] { document_ = std::make_unique<THold>("xml." + cacheName); });
  LoadingStep(cacheName, [&] { extensions_ = std::make_unique<THold>(extensionPrefix + cacheName); });
  // If only one entry was filled, the file is read again for both; Get still prefers the cached
  // object, and the spare fresh one dies with its THold.
  if (document_->Cached() && extensions_->Cached()) return;
  TCachedDocument& fresh = document_->Fresh<TCachedDocument>();
  TCachedNames& names = extensions_->Fresh<TCachedNames>();
  LoadingStep(cacheName, [&] {
    if (!storage) throw Exception("Sem armazenamento de metadados");
    std::unique_ptr<TStream> stream = storage->Read(storageName, &names.Items);
    if (!stream) throw Exception(std::string("Arquivo não encontrado"_w));
    fresh.Xml.LoadMemory(StreamBytes(*stream));
  });
  document_->Keep();
  extensions_->Keep();
}

// Runs before the members are destroyed, so the lists are freed while the entry is still held.
TMetadataDocument::~TMetadataDocument() { Xml().ReleaseLists(); }

TxpObjModelEx& TMetadataDocument::Xml() { return document_->Get<TCachedDocument>().Xml; }

const TStringList& TMetadataDocument::Extensions() { return extensions_->Get<TCachedNames>().Items; }

void LoadingStep(const std::string& fileName, const std::function<void()>& step) {
  try {
    step();
  } catch (Exception& e) {
    e.PrefixMessage("Erro carregando " + fileName + ":");
    throw;
  } catch (const std::exception& e) {
    throw Exception("Erro carregando " + fileName + ":" + e.what());
  }
}

std::string StreamBytes(TStream& stream) {
  stream.SetPosition(0);
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  // An empty stream gives an empty string without a read.
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace kuv::MDModel
