#pragma once
// Tests only: zip archives made with libzip, entries given by name, with
// an optional symbolic-link entry.
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

namespace kuv {

struct TZipEntryForTests {
  std::string Name;
  std::string Bytes;
  bool Symlink = false;
};

inline bool WriteZipForTests(const std::string& path, const std::vector<TZipEntryForTests>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const TZipEntryForTests& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.Bytes.data(), e.Bytes.size(), 0);
    zip_int64_t index = zip_file_add(archive, e.Name.c_str(), source, ZIP_FL_ENC_RAW);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    if (e.Symlink)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  return zip_close(archive) == 0;
}

}  // namespace kuv
