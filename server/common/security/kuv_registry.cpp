#include "server/common/security/kuv_registry.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
std::string MutexName(const std::string& fileName) {
  return "KUV_REG_MUTEX_" + ChangeFileExt(ExtractFileName(fileName), "");
}

constexpr size_t kLoadChunk = 65536;
constexpr uint32_t kCheckedReadSize = 65536;  // longer values are checked against the file first
}  // namespace

TkuvRegistry::TkuvRegistry(const std::string& fileName)
    : fileName_(fileName), indexName_(ChangeFileExt(fileName, ".rgx")), mutex_(MutexName(fileName)) {
  TMutexLock lock(mutex_);
  FinishOrDiscardCompaction();
  if (!FileExists(fileName_)) CreateNewFile(fileName_, {});
  if (!FileExists(indexName_)) {
    try {
      CreateNewFile(indexName_, WriteRegHeader(TkuvRegHeader()));
    } catch (const Exception&) {
      DeleteFile(indexName_);
      throw;  // its own text tells why (a full disk), where opening it would tell only that it is missing
    }
  }
  OpenFiles();
}

void TkuvRegistry::OpenFiles() {
  data_.Open(fileName_);
  index_.Open(indexName_);
}

void TkuvRegistry::RaiseCorrupted() const { throw Exception("Corrupted registry " + fileName_); }

void TkuvRegistry::Lock() {
  mutex_.Acquire();
  if (nesting_++ > 0) return;
  try {
    BeginOutermost();
  } catch (...) {
    nesting_ = 0;
    mutex_.Release();
    throw;
  }
}

void TkuvRegistry::Unlock() {
  if (--nesting_ > 0) return mutex_.Release();
  writing_ = false;
  header_.LockFlag = 0;
  lastCounter_ = header_.ChangeCounter;
  try {
    WriteHeader();
  } catch (...) {
    mutex_.Release();
    throw;
  }
  mutex_.Release();
}

void TkuvRegistry::BeginOutermost() {
  ReadHeader();
  // Writers and compactions leave the flag set on disk until they finish; a
  // compaction leaves it in the index that it replaced.
  if (header_.LockFlag != 0) {
    Repair();
  } else if (header_.ChangeCounter != lastCounter_) {
    ++generation_;
    LoadAppended();
  }
  lastCounter_ = header_.ChangeCounter;
  header_.LockFlag = 1;
}

void TkuvRegistry::ReadHeader() {
  diskHeader_ = index_.Read(0, kRegHeaderSize);
  if (diskHeader_.size() < kRegHeaderSize) RaiseCorrupted();
  header_ = ReadRegHeader(diskHeader_.data());
}

// Unchanged headers are not written again: reads cost no write.
void TkuvRegistry::WriteHeader() {
  std::string bytes = WriteRegHeader(header_);
  if (bytes == diskHeader_) return;
  index_.Write(0, bytes);
  diskHeader_ = std::move(bytes);
}

void TkuvRegistry::MarkWriting() {
  if (writing_) return;
  index_.Write(kRegLockFlagOffset, std::string_view("\1", 1));
  diskHeader_[kRegLockFlagOffset] = 1;
  writing_ = true;
}

// A process died during a write or a compaction, or another process replaced
// the files by compacting them.
void TkuvRegistry::Repair() {
  FinishOrDiscardCompaction();
  if (!index_.IsAt(indexName_) || !data_.IsAt(fileName_)) OpenFiles();
  ReadHeader();
  // Space that a killed writer used before it could write the header.
  uint64_t end = std::max<uint64_t>(header_.DataEnd, data_.Size());
  header_.DataEnd = UINT32_MAX;  // entries are checked against the end found below
  LoadIndex();
  for (const auto& [name, slot] : entries_)
    end = std::max<uint64_t>(end, uint64_t{slot.Entry.DataOffset} + slot.Entry.Reserved);
  if (end > UINT32_MAX) RaiseCorrupted();
  header_.DataEnd = static_cast<uint32_t>(end);
  if (indexTail_) index_.Truncate(indexEnd_);
  indexTail_ = false;
  // The header is written back (without the flag) at the unlock.
  diskHeader_.clear();
}

void TkuvRegistry::FinishOrDiscardCompaction() {
  std::string indexNew = indexName_ + ".new";
  std::string dataCopy = fileName_ + ".cmp";
  if (FileExists(indexNew)) {
    if (FileExists(dataCopy) && !RenameFile(dataCopy, fileName_))
      RaiseLastOSError("Cannot replace file " + fileName_);
    if (!RenameFile(indexNew, indexName_)) RaiseLastOSError("Cannot replace file " + indexName_);
    SyncFolderOf(indexName_);
  } else {
    DeleteFile(dataCopy);
    DeleteFile(indexName_ + ".cmp");
  }
}

void TkuvRegistry::LoadIndex() {
  entries_.clear();
  indexEnd_ = kRegHeaderSize;
  ++generation_;
  LoadAppended();
}

TkuvRegEntry TkuvRegistry::CheckedEntry(const char* p, uint64_t at) const {
  TkuvRegEntry entry = ReadRegEntry(p);
  if (entry.IndexOffset != at || entry.Length > entry.Reserved ||
      (uint64_t{entry.DataOffset} + entry.Reserved > header_.DataEnd && !entry.Deleted))
    RaiseCorrupted();
  return entry;
}

// Reads the entries after the last one read; a partial entry at the end
// (a writer killed while appending it) ends the index.
void TkuvRegistry::LoadAppended() {
  std::string pending;
  uint64_t at = indexEnd_;
  bool more = true;
  while (more) {
    std::string chunk = index_.Read(at + pending.size(), kLoadChunk);
    more = chunk.size() == kLoadChunk;
    pending += chunk;
    size_t used = 0;
    while (pending.size() - used >= kRegEntrySize) {
      const char* p = pending.data() + used;
      TkuvRegEntry entry = ReadRegEntry(p);
      size_t whole = kRegEntrySize + entry.KeyLength;
      if (pending.size() - used < whole) break;
      entry = CheckedEntry(p, at);
      if (!entry.Deleted) {
        std::string key(p + kRegEntrySize, entry.KeyLength);
        std::string name = AnsiUpperCase(key);
        entries_[name] = Slot{entry, std::move(key), generation_};
      }
      used += whole;
      at += whole;
    }
    pending.erase(0, used);
  }
  indexEnd_ = at;
  indexTail_ = !pending.empty();
}

TkuvRegistry::Slot* TkuvRegistry::Find(std::string_view key) {
  auto it = entries_.find(AnsiUpperCase(key));
  if (it == entries_.end()) return nullptr;
  Slot& slot = it->second;
  if (slot.Generation != generation_) Refresh(slot);
  if (slot.Entry.Deleted) {
    entries_.erase(it);
    return nullptr;
  }
  return &slot;
}

// Another process may have rewritten the entry in place since it was read.
void TkuvRegistry::Refresh(Slot& slot) {
  uint64_t at = slot.Entry.IndexOffset;
  std::string bytes = index_.Read(at, kRegEntrySize + slot.Key.size());
  if (bytes.size() < kRegEntrySize + slot.Key.size()) RaiseCorrupted();
  TkuvRegEntry entry = CheckedEntry(bytes.data(), at);
  if (entry.KeyLength != slot.Key.size() ||
      bytes.compare(kRegEntrySize, slot.Key.size(), slot.Key) != 0)
    RaiseCorrupted();
  slot.Entry = entry;
  slot.Generation = generation_;
}

std::string TkuvRegistry::ReadData(const TkuvRegEntry& entry) const {
  // A length that the file cannot hold is refused before memory is taken for it.
  if (entry.Length > kCheckedReadSize && uint64_t{entry.DataOffset} + entry.Length > data_.Size())
    RaiseCorrupted();
  std::string value = data_.Read(entry.DataOffset, entry.Length);
  if (value.size() != entry.Length) RaiseCorrupted();
  return value;
}

bool TkuvRegistry::ReadValue(std::string_view key, std::string& value, bool mustExist) {
  TkuvRegistryLock lock(*this);
  Slot* slot = Find(key);
  if (!slot) {
    if (mustExist)
      throw Exception("Key " + std::string(key) + " not found in registry " + fileName_);
    return false;
  }
  value = ReadData(slot->Entry);
  return true;
}

bool TkuvRegistry::GetEntryInfo(std::string_view key, TkuvRegEntry& entry) {
  TkuvRegistryLock lock(*this);
  Slot* slot = Find(key);
  if (slot) entry = slot->Entry;
  return slot != nullptr;
}

// Takes reserved bytes at the data end and answers their offset.
uint32_t TkuvRegistry::ReservedFor(size_t length) const {
  double reserved = static_cast<double>(length) * GrowthFactor;
  if (reserved > UINT32_MAX) throw Exception("Registry " + fileName_ + " is full");
  return static_cast<uint32_t>(reserved);
}

uint32_t TkuvRegistry::Place(uint32_t reserved) {
  uint64_t end = uint64_t{header_.DataEnd} + reserved;
  if (end > UINT32_MAX) throw Exception("Registry " + fileName_ + " is full");
  uint32_t offset = header_.DataEnd;
  header_.DataEnd = static_cast<uint32_t>(end);
  return offset;
}

void TkuvRegistry::WriteValue(std::string_view key, std::string_view value, TDateTime time) {
  if (key.size() > UINT16_MAX) throw Exception("Key too long");
  uint32_t reserved = ReservedFor(value.size());
  TkuvRegistryLock lock(*this);
  if (time == 0) time = Now();
  MarkWriting();
  if (Slot* slot = Find(key)) {
    TkuvRegEntry entry = slot->Entry;
    entry.Length = static_cast<uint32_t>(value.size());
    entry.Time = time;
    if (entry.Reserved < entry.Length) {
      header_.Waste += static_cast<int32_t>(entry.Reserved);
      entry.DataOffset = Place(reserved);
      entry.Reserved = reserved;
    }
    data_.Write(entry.DataOffset, value);
    std::string bytes;
    WriteRegEntry(entry, bytes);
    index_.Write(entry.IndexOffset, bytes);
    slot->Entry = entry;
    if (static_cast<int64_t>(header_.DataEnd * WasteRatio) < header_.Waste &&
        header_.DataEnd > MinCompactSize)
      Compact();
  } else {
    if (indexEnd_ > UINT32_MAX) throw Exception("Registry " + fileName_ + " is full");
    TkuvRegEntry entry;
    entry.IndexOffset = static_cast<uint32_t>(indexEnd_);
    entry.Reserved = reserved;
    entry.Length = static_cast<uint32_t>(value.size());
    entry.KeyLength = static_cast<uint16_t>(key.size());
    entry.Time = time;
    entry.DataOffset = Place(reserved);
    data_.Write(entry.DataOffset, value);
    std::string bytes;
    WriteRegEntry(entry, bytes);
    bytes += key;
    index_.Write(indexEnd_, bytes);
    indexEnd_ += bytes.size();
    entries_[AnsiUpperCase(key)] = Slot{entry, std::string(key), generation_};
  }
  ++header_.ChangeCounter;
}

}  // namespace kuv
