#include "server/common/loader/unzip_pack.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

using TZip = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using TZipEntry = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

[[noreturn]] void RefuseEntry(const std::string& name) {
  throw Exception(std::string("Caminho inválido no pacote: "_w) + name);
}

TZip OpenZip(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw Exception("Pacote " + path + ": " + text);
  }
  return TZip(archive, &zip_discard);
}

bool IsSymlink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct TPackEntry {
  zip_uint64_t Index;
  std::string Name;
  std::string Path;  // where it goes
  bool Folder;
};

// The entries with their destinations; raises on the first unsafe one.
std::vector<TPackEntry> CheckedEntries(zip_t* archive, const std::string& folder) {
  std::vector<TPackEntry> entries;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    std::string name = raw ? raw : "";
    if (IsSymlink(archive, index)) RefuseEntry(name);
    std::string path;
    try {
      if (SplitRelativePath(name).empty()) RefuseEntry(name);
      path = SafeJoin(folder, name);
    } catch (const Exception&) {
      RefuseEntry(name);
    }
    bool isFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    entries.push_back({index, name, path, isFolder});
  }
  return entries;
}

void ExtractEntry(zip_t* archive, const TPackEntry& entry) {
  if (entry.Folder) {
    if (!ForceDirectories(entry.Path)) throw Exception(std::string("Não foi possível criar a pasta "_w) + entry.Path);
    return;
  }
  std::string parent = ExtractFilePath(entry.Path);
  if (!parent.empty() && !ForceDirectories(parent)) throw Exception(std::string("Não foi possível criar a pasta "_w) + parent);
  TZipEntry file(zip_fopen_index(archive, entry.Index, 0), &zip_fclose);
  if (!file) throw Exception("Pacote: " + entry.Name + ": " + zip_strerror(archive));
  std::string tempName;
  THandleStream out(CreateAtomicTempFile(entry.Path, 0644, tempName), true);
  try {
    std::vector<char> piece(65536);
    for (;;) {
      zip_int64_t got = zip_fread(file.get(), piece.data(), piece.size());
      if (got < 0) throw Exception("Pacote: " + entry.Name + ": " + zip_file_strerror(file.get()));
      if (got == 0) break;
      out.WriteBuffer(piece.data(), got);
    }
    if (!RenameFile(tempName, entry.Path)) throw Exception(std::string("Não foi possível gravar "_w) + entry.Path);
  } catch (...) {
    DeleteFile(tempName);
    throw;
  }
}

}  // namespace

void ExtractPack(const std::string& zipPath, const std::string& folder) {
  TZip archive = OpenZip(zipPath);
  for (const TPackEntry& entry : CheckedEntries(archive.get(), folder)) ExtractEntry(archive.get(), entry);
}

}  // namespace kuv
