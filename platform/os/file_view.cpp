#include "platform/os/file_view.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>

#include "platform/core/exception.h"

namespace kuv {

TFileView::TFileView(int fd, int64_t size) {
  if (size <= 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseLastOSError("Cannot examine the file to map");
  // Pages past the file's end would fault when read.
  if (st.st_size < size) throw Exception("The file to map is shorter than " + std::to_string(size) + " bytes");
  void* mapped = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) RaiseLastOSError("Cannot map the file");
  data_ = static_cast<const uint8_t*>(mapped);
  size_ = size;
}

TFileView::~TFileView() { Release(); }

TFileView::TFileView(TFileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TFileView& TFileView::operator=(TFileView&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void TFileView::Release() {
  if (data_) munmap(const_cast<uint8_t*>(data_), size_t(size_));
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kuv
