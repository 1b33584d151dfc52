#pragma once
// TTempStream: a file stream for the streams' data, index and shared files.
// Mode: access by (mode and 3): 0 read, 1 write, 2 read and write; the
// sharing bits (mode and 0xF0) have no counterpart here (every open file may
// be opened again). A file is deleted when the stream closes unless the keep
// flag is set.
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv {

class TTempStream : public THandleStream {
 public:
  // Modes in use: data and index files; files opened from a stream's names.
  static constexpr int32_t kModeReadWrite = 66;
  static constexpr int32_t kModeRead = 64;

  // A new file named by NewTempFileName (O_EXCL, mode 0600) in the private
  // temporary folder; deleted when closed unless deleteOnClose is false.
  explicit TTempStream(int32_t mode, bool deleteOnClose = true);
  // The named file, created (mode 0600) when missing.
  TTempStream(const std::string& fileName, int32_t mode, bool deleteOnClose);
  ~TTempStream() override;

  const std::string& FileName() const { return file_name_; }
  bool Keep() const { return keep_; }
  // A new file of the private folder: no other process opens it by name.
  bool Private() const { return private_; }
  void SetKeep(bool keep) { keep_ = keep; }

 private:
  struct TOpened {
    int Handle;
    std::string FileName;
    bool Private;
  };
  TTempStream(TOpened opened, bool deleteOnClose);
  static TOpened OpenNew(int32_t mode);
  static TOpened OpenNamed(const std::string& fileName, int32_t mode);

  std::string file_name_;
  bool keep_;
  bool private_;
};

}  // namespace kuv
