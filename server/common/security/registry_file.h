#pragma once
// One file of the key store: a descriptor read and written at explicit
// offsets, so one descriptor serves every reader of the file, and the file's
// identity (device, inode) to notice when its path names another file.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

class TRegFile {
 public:
  TRegFile() = default;
  ~TRegFile() { Close(); }
  TRegFile(const TRegFile&) = delete;
  TRegFile& operator=(const TRegFile&) = delete;

  void Open(const std::string& path);  // read and write; raises on failure
  void Close();
  // False when path names another file than the open one (or none).
  bool IsAt(const std::string& path) const;

  // Up to count bytes at offset; fewer at the end of the file.
  std::string Read(uint64_t offset, size_t count) const;
  void Write(uint64_t offset, std::string_view bytes);
  uint64_t Size() const;
  void Truncate(uint64_t size);
  void Sync();

 private:
  int fd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Creates path new (O_EXCL, mode 0600); answers false when it exists.
bool CreateNewFile(const std::string& path, std::string_view bytes);
// Flushes the folder holding path, so that a rename in it is durable.
void SyncFolderOf(const std::string& path);

}  // namespace kuv
