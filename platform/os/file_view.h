#pragma once
// TFileView: the first bytes of an open file mapped read-only, so that a
// reader takes them in place instead of copying them out through read
// calls. The file must not shrink while the view lives; the view is unmapped
// when it is freed. The descriptor stays the caller's.
#include <cstdint>

namespace kuv {

class TFileView {
 public:
  // Nothing mapped.
  TFileView() = default;
  // Maps bytes [0, size) of fd; raises the system's error when the file is
  // shorter or cannot be mapped. size 0 maps nothing.
  TFileView(int fd, int64_t size);
  ~TFileView();
  TFileView(TFileView&& other) noexcept;
  TFileView& operator=(TFileView&& other) noexcept;
  TFileView(const TFileView&) = delete;
  TFileView& operator=(const TFileView&) = delete;

  const uint8_t* Data() const { return data_; }
  int64_t Size() const { return size_; }

 private:
  void Release();

  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace kuv
