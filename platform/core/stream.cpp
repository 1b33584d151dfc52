#include "platform/core/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/core/stream_position.h"

namespace kuv {

int64_t TStream::GetSize() {
  int64_t pos = Position();
  int64_t size = Seek(0, SeekOrigin::End);
  Seek(pos, SeekOrigin::Begin);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw Exception("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw Exception("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  char buf[65536];
  int64_t done = 0;
  while (done < count) {
    int64_t n = std::min<int64_t>(sizeof buf, count - done);
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    done += n;
  }
  return done;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) { return ReadAt(data_.Data(), Size(), pos_, buffer, count); }

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto bytes = static_cast<const uint8_t*>(buffer);
  // A write past the end appends its bytes instead of zero-filling the room
  // first and copying over the zeros.
  if (pos_ > GetSize()) data_.Resize(static_cast<size_t>(pos_));
  int64_t inside = std::min(count, GetSize() - pos_);
  if (inside > 0) std::memcpy(data_.Data() + pos_, bytes, static_cast<size_t>(inside));
  data_.Append(bytes + inside, static_cast<size_t>(count - inside));
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) { return pos_ = SeekTarget(pos_, Size(), offset, origin); }

void TMemoryStream::SetSize(int64_t size) {
  data_.Resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  pos_ = std::min(pos_, GetSize());
}

THandleStream::~THandleStream() {
  if (owns_ && fd_ >= 0) ::close(fd_);
}

int64_t THandleStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) RaiseLastOSError("Stream seek error");
  return r;
}

void THandleStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, size) != 0) RaiseLastOSError("Stream size error");
  if (Position() > size) Seek(size, SeekOrigin::Begin);
}

static int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::OpenRead: return O_RDONLY;
    case FileMode::OpenWrite: return O_WRONLY;
    case FileMode::OpenReadWrite: return O_RDWR;
  }
  return O_RDONLY;
}

static int OpenOrRaise(const std::string& path, FileMode mode, unsigned perms) {
  int fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, perms);
  if (fd < 0) RaiseLastOSError(mode == FileMode::Create ? "Cannot create file \"" + path + "\"" : "Cannot open file \"" + path + "\"");
  return fd;
}

TFileStream::TFileStream(const std::string& path, FileMode mode, unsigned perms)
    : THandleStream(OpenOrRaise(path, mode, perms), true), path_(path) {}

}  // namespace kuv
