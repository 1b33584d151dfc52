// Compaction of a key store: every value moves, in index order, next to the
// one before it with a fresh reservation, and the waste goes to 0. The new
// files are written beside the live ones and renamed into place, so a process
// killed at any step leaves either the old store or the new one.
#include <algorithm>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "server/common/security/kuv_registry.h"

namespace kuv {

namespace {
constexpr size_t kFlushSize = 1 << 20;

// The new data file, written in large pieces.
class TCopyWriter {
 public:
  explicit TCopyWriter(TRegFile& file) : file_(file) {}
  void Append(const std::string& bytes, uint32_t reserved) {
    buffer_ += bytes;
    buffer_.append(reserved - bytes.size(), '\0');
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Flush() {
    file_.Write(written_, buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }
  uint64_t End() const { return written_ + buffer_.size(); }

 private:
  TRegFile& file_;
  std::string buffer_;
  uint64_t written_ = 0;
};

TRegFile& OpenNew(TRegFile& file, const std::string& path) {
  DeleteFile(path);
  if (!CreateNewFile(path, {})) throw Exception("Cannot create file " + path);
  file.Open(path);
  return file;
}
}  // namespace

void TkuvRegistry::CompactionStep(int step, const std::string& from, const std::string& to) {
  if (!RenameFile(from, to)) RaiseLastOSError("Cannot replace file " + to);
  if (CompactionStepHook) CompactionStepHook(step);
}

void TkuvRegistry::Compact() {
  std::string dataCopy = fileName_ + ".cmp";
  std::string indexCopy = indexName_ + ".cmp";
  std::string indexNew = indexName_ + ".new";
  try {
    WriteCompactCopies(dataCopy, indexCopy);
  } catch (...) {
    DeleteFile(dataCopy);
    DeleteFile(indexCopy);
    throw;
  }
  if (CompactionStepHook) CompactionStepHook(1);
  CompactionStep(2, indexCopy, indexNew);  // the commit point
  SyncFolderOf(indexNew);
  CompactionStep(3, dataCopy, fileName_);
  CompactionStep(4, indexNew, indexName_);
  SyncFolderOf(indexName_);
  OpenFiles();
  ReadHeader();
  LoadIndex();
}

void TkuvRegistry::WriteCompactCopies(const std::string& dataCopy, const std::string& indexCopy) {
  LoadIndex();  // entries that other processes rewrote are read again
  std::vector<const Slot*> slots;
  slots.reserve(entries_.size());
  for (const auto& [name, slot] : entries_) slots.push_back(&slot);
  std::sort(slots.begin(), slots.end(), [](const Slot* a, const Slot* b) {
    return a->Entry.IndexOffset < b->Entry.IndexOffset;
  });

  TRegFile dataFile, indexFile;
  TCopyWriter data(OpenNew(dataFile, dataCopy));
  OpenNew(indexFile, indexCopy);
  std::string index(kRegHeaderSize, '\0');
  for (const Slot* slot : slots) {
    TkuvRegEntry entry = slot->Entry;
    entry.Reserved = ReservedFor(entry.Length);
    if (data.End() + entry.Reserved > UINT32_MAX || index.size() > UINT32_MAX)
      throw Exception("Registry " + fileName_ + " is full");
    entry.DataOffset = static_cast<uint32_t>(data.End());
    entry.IndexOffset = static_cast<uint32_t>(index.size());
    data.Append(ReadData(slot->Entry), entry.Reserved);
    WriteRegEntry(entry, index);
    index += slot->Key;
  }
  data.Flush();
  TkuvRegHeader header = header_;
  header.Waste = 0;
  header.DataEnd = static_cast<uint32_t>(data.End());
  ++header.ChangeCounter;
  index.replace(0, kRegHeaderSize, WriteRegHeader(header));
  indexFile.Write(0, index);
  dataFile.Sync();
  indexFile.Sync();
}

}  // namespace kuv
