#pragma once
// The platform's stream: a byte sequence with a position. Read and Write move
// as many bytes as they can and return the count; ReadBuffer and WriteBuffer
// raise when the count falls short.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/growing_bytes.h"

namespace kuv {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;
  virtual int64_t GetSize();

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t pos) { Seek(pos, SeekOrigin::Begin); }
  void ReadBuffer(void* buffer, int64_t count);    // raises "Stream read error"
  void WriteBuffer(const void* buffer, int64_t count);  // raises "Stream write error"
  // Copies count bytes from source's position (count 0: the whole source from its start).
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A growable block of memory, contiguous (Memory), that grows without
// copying itself once large (growing_bytes.h).
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(const std::string& bytes) {
    data_.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t GetSize() override { return Size(); }

  // GetSize without a virtual call, for readers that check every read.
  int64_t Size() const { return static_cast<int64_t>(data_.Size()); }
  const uint8_t* Memory() const { return data_.Data(); }
  uint8_t* Memory() { return data_.Data(); }
  std::string ToString() const { return std::string(reinterpret_cast<const char*>(data_.Data()), data_.Size()); }
  void Clear() { data_.Clear(); pos_ = 0; }
  // Room for bytes in all, so that writes up to them do not grow the memory.
  void Reserve(int64_t bytes) { data_.Reserve(static_cast<size_t>(std::max<int64_t>(bytes, 0))); }
  // The same in huge pages (TGrowingBytes::ReserveHuge).
  void ReserveHuge(int64_t bytes) { data_.ReserveHuge(static_cast<size_t>(std::max<int64_t>(bytes, 0))); }

 private:
  TGrowingBytes data_;
  int64_t pos_ = 0;
};

// A stream over an operating-system file descriptor; closes it when owned.
class THandleStream : public TStream {
 public:
  THandleStream(int fd, bool owns) : fd_(fd), owns_(owns) {}
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int Handle() const { return fd_; }

 private:
  int fd_;
  bool owns_;
};

// File open modes, as the platform names them.
enum class FileMode { Create, OpenRead, OpenWrite, OpenReadWrite };

// A file by name. Create truncates or creates (mode 0644 unless given);
// the others open an existing file. Failures raise with the file name.
class TFileStream : public THandleStream {
 public:
  TFileStream(const std::string& path, FileMode mode, unsigned perms = 0644);
  const std::string& FileName() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kuv
