#include "server/common/streams/temp_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/exception.h"
#include "server/common/streams/temp_file_name.h"

namespace kuv {

namespace {
// O_RDONLY, O_WRONLY or O_RDWR for a stream mode.
int TempStreamAccess(int32_t mode) {
  switch (mode & 3) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    default: return O_RDWR;
  }
}
}  // namespace

TTempStream::TOpened TTempStream::OpenNew(int32_t mode) {
  TNewTempFile file = CreateNewTempFile(TempStreamAccess(mode));
  return {file.Handle, file.FileName, true};
}

TTempStream::TOpened TTempStream::OpenNamed(const std::string& fileName, int32_t mode) {
  int fd = ::open(fileName.c_str(), TempStreamAccess(mode) | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) RaiseLastOSError("Cannot open file \"" + fileName + "\"");
  return {fd, fileName, false};
}

TTempStream::TTempStream(TOpened opened, bool deleteOnClose)
    : THandleStream(opened.Handle, true), file_name_(std::move(opened.FileName)), keep_(!deleteOnClose), private_(opened.Private) {}

TTempStream::TTempStream(int32_t mode, bool deleteOnClose) : TTempStream(OpenNew(mode), deleteOnClose) {}

TTempStream::TTempStream(const std::string& fileName, int32_t mode, bool deleteOnClose)
    : TTempStream(OpenNamed(fileName, mode), deleteOnClose) {}

TTempStream::~TTempStream() {
  // Another holder of a shared file may have deleted it already.
  if (!keep_) ::unlink(file_name_.c_str());
}

}  // namespace kuv
