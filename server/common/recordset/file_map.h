#pragma once
// TFileMap: a file's bytes seen where the kernel's page cache holds them, as
// a read-only shared map. The map is coherent with writes made through the
// file's descriptor, so a reader sees what was written without copying it.
//
// The map reserves more address space than the file holds, so that a
// growing file stays in the same map (pages past the file's end exist once
// the file reaches them). Touching a mapped page past the file's end raises
// SIGBUS: callers read only below a size they asked the file for, and never
// keep a map across a truncation. The mapped pages are the page cache's, not
// a copy: the kernel may reclaim them as any cached file page.
#include <cstdint>

namespace kuv {

class TFileMap {
 public:
  TFileMap() = default;
  ~TFileMap() { Unmap(); }
  TFileMap(const TFileMap&) = delete;
  TFileMap& operator=(const TFileMap&) = delete;

  // Maps at least bytes of the file behind fd (replacing any earlier map);
  // false, with nothing mapped, when the system refuses.
  bool Map(int fd, int64_t bytes);
  void Unmap();
  // Asks the kernel to set up the pages of [from, to) now, in one call
  // (each first touch of a page is a costly fault); the range must lie
  // within the file.
  void Populate(int64_t from, int64_t to) const;
  // Lets the process's pages of [from, to) go, both on page boundaries: the
  // page cache keeps the file's bytes, and a later read faults them in again.
  void Evict(int64_t from, int64_t to) const;

  bool Mapped() const { return data_ != nullptr; }
  const uint8_t* Data() const { return data_; }
  int64_t Reserved() const { return reserved_; }

 private:
  uint8_t* data_ = nullptr;
  int64_t reserved_ = 0;
};

// The size of the file behind fd; -1 when the system cannot tell.
int64_t FileSize(int fd);

}  // namespace kuv
