#include "server/common/security/access_list_cache.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/security/access_list_format.h"

namespace kuv {
namespace {

constexpr std::string_view kPointerPrefix = "pointer&";

bool IsIndexed(const TAccessRec& rec) { return rec.Pointer.empty() && rec.Kind != 1; }

// The index keeps entry numbers (plus one, so that entry 0 is not nil).
void* EntryTag(size_t i) { return reinterpret_cast<void*>(i + 1); }
size_t EntryOfTag(void* tag) { return reinterpret_cast<size_t>(tag) - 1; }

}  // namespace

TAccessListCache::TAccessListCache(TStream& stream, const std::string& name) : item_(new TAccessItem) {
  TStoredAccessList stored = ReadStoredAccessList(stream);
  entries_ = std::move(stored.Entries);
  checksum_ = stored.Checksum;
  name_ = name;
  IndexKeys(true);
}

TAccessListCache::TAccessListCache(IAccessList& source) : item_(new TAccessItem) {
  name_ = AccessListName(source);
  checksum_ = source.Checksum();
  const int32_t count = source.Count();
  entries_.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    TAccessRec rec = AccessRecAt(source, i);
    rec.Granted = 0;
    rec.Note.clear();
    entries_.push_back(std::move(rec));
  }
  IndexKeys(false);
}

void TAccessListCache::IndexKeys(bool storedForm) {
  index_.SetCapacity(static_cast<int>(entries_.size()));
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TAccessRec& rec = entries_[i];
    if (!IsIndexed(rec)) continue;
    if (storedForm && index_.Contains(rec.Key))
      throw Exception(std::string("Ítem de segurança "_w) + rec.Caption + ", chave " + rec.Key + ", duplicado");
    index_.Add(rec.Key, EntryTag(i));
  }
}

void TAccessListCache::SaveToStream(TStream& stream) {
  WriteStoredAccessList(stream, TStoredAccessList{checksum_, name_, entries_});
}

void TAccessListCache::PointItemAt(size_t index, IAccessItem** out) {
  const TAccessRec& rec = entries_[index];
  void* target = nullptr;
  if (rec.Action.starts_with(kPointerPrefix) && index_.Find(rec.Action.substr(kPointerPrefix.size()), target)) {
    shown_ = entries_[EntryOfTag(target)];
    shown_.Caption = rec.Caption;
    shown_.Option = rec.Option;
    shown_.Pointer = rec.Pointer;
    item_->PointAt(shown_);
  } else {
    item_->PointAt(rec);
  }
  *out = IntfPtr<IAccessItem>(item_.get()).Detach();
}

void TAccessListCache::Item(int32_t index, IAccessItem** out) {
  CheckIndex(index);
  PointItemAt(static_cast<size_t>(index), out);
}

void TAccessListCache::ItemByKey(const char* key, IAccessItem** out) {
  void* tag = nullptr;
  if (!index_.Find(key != nullptr ? key : "", tag)) {
    *out = nullptr;
    return;
  }
  PointItemAt(EntryOfTag(tag), out);
}

void TAccessListCache::Name(IString** out) { *out = IntfPtr<IString>(new TString(name_)).Detach(); }

}  // namespace kuv
