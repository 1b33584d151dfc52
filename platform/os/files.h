#pragma once
// Files and folders on the local file system. Routines that answer a
// question (exists? size?) answer false / -1 on failure; routines that act
// return false when the operating system refuses, as the platform's do.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kuv {

struct TFileInfo {
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // modification time, nanoseconds since 1970-01-01 UTC
  bool IsDirectory = false;
};

bool FileExists(const std::string& path);       // a file (not a folder); follows links
bool DirectoryExists(const std::string& path);  // a folder; follows links
// Creates the folder and every missing parent with mode (less the umask):
// by default 0750, so that no other user can plant a file or a link in a
// folder of ours. Answers whether the folder exists afterwards.
bool ForceDirectories(const std::string& path, mode_t mode = 0750);
bool DeleteFile(const std::string& path);
// Atomic rename; replaces an existing target (same file system).
bool RenameFile(const std::string& oldName, const std::string& newName);

std::optional<TFileInfo> GetFileInfo(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when the file cannot be examined

// The whole file; raises kuv::Exception naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// What remains to read from a descriptor; path names it in errors.
std::string ReadToEnd(int fd, const std::string& path);
// Writes a temporary file in the same folder, flushes it to disk, renames it
// over path and flushes the folder: readers see the old bytes or the new ones,
// never a part. The file gets exactly `mode`; without one, the mode of the
// file it replaces (0644 less the umask for a new file), so a private file
// stays private. Raises on failure and leaves no temporary file behind;
// one that a process killed in the middle left is removed by the next
// rewrite (RemoveAbandonedTempFiles).
void WriteFileAtomic(const std::string& path, std::string_view bytes,
                     std::optional<mode_t> mode = std::nullopt);

// The temporary file WriteFileAtomic writes for path: "." + file name + "."
// + process id + "." + 16 random hex digits + ".tmp" in the same folder,
// created new with mode and held under a flock() until it is closed.
// Answers its descriptor and sets name; raises on failure.
int CreateAtomicTempFile(const std::string& path, mode_t mode, std::string& name);
// Removes the temporary files of path that writers killed in the middle of
// their write left behind (abandoned_files.h); those of live writers stay.
void RemoveAbandonedTempFiles(const std::string& path);

}  // namespace kuv
