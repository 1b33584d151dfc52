#include "server/common/recordset/file_map.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kuv {

namespace {
// Where the page cache holds a file in 2 MB pieces, a map aligned on 2 MB
// and advised as huge pages maps each piece with one entry: a first touch
// of 2 MB instead of 512 of 4 KB.
constexpr int64_t kHugeBytes = 2 << 20;

int64_t RoundUp(int64_t bytes, int64_t unit) { return (bytes + unit - 1) / unit * unit; }
}  // namespace

bool TFileMap::Map(int fd, int64_t bytes) {
  Unmap();
  const int64_t reserved = RoundUp(std::max<int64_t>(bytes, 1), kHugeBytes);
  // Address space for the map and its alignment; what the map leaves of it is given back.
  const auto spaceBytes = static_cast<size_t>(reserved + kHugeBytes);
  void* space = mmap(nullptr, spaceBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (space == MAP_FAILED) return false;
  auto* base = static_cast<uint8_t*>(space);
  auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<intptr_t>(space), kHugeBytes));
  if (mmap(aligned, static_cast<size_t>(reserved), PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
    munmap(space, spaceBytes);
    return false;
  }
  if (aligned > base) munmap(base, static_cast<size_t>(aligned - base));
  uint8_t* tail = aligned + reserved;
  if (base + spaceBytes > tail) munmap(tail, static_cast<size_t>(base + spaceBytes - tail));
  madvise(aligned, static_cast<size_t>(reserved), MADV_HUGEPAGE);  // advice only: refused, the map stays good
  data_ = aligned;
  reserved_ = reserved;
  return true;
}

void TFileMap::Unmap() {
  if (data_) munmap(data_, static_cast<size_t>(reserved_));
  data_ = nullptr;
  reserved_ = 0;
}

void TFileMap::Populate(int64_t from, int64_t to) const {
#ifdef MADV_POPULATE_READ
  static const int64_t page = sysconf(_SC_PAGESIZE);
  from = from / page * page;
  if (to > from) madvise(data_ + from, static_cast<size_t>(to - from), MADV_POPULATE_READ);  // advice only
#else
  (void)from;
  (void)to;
#endif
}

void TFileMap::Evict(int64_t from, int64_t to) const {
  if (to > from) madvise(data_ + from, static_cast<size_t>(to - from), MADV_DONTNEED);  // advice only
}

int64_t FileSize(int fd) {
  struct stat status{};
  if (fstat(fd, &status) != 0) return -1;
  return status.st_size;
}

}  // namespace kuv
