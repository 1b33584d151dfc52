#pragma once
// Files that a process leaves behind when it is killed before it can remove
// them: a temporary file in the middle of its write, a shared-memory object
// of a process. Such a file names the process that made it
// (prefix + process id + separator + 16 hex digits + suffix), and the
// process holds a flock() on it for as long as it uses it. A file is
// abandoned when its process is gone and no process holds it: the lock
// still protects a user whose id means nothing here (another pid namespace),
// and the id protects users that do not lock (a writer between its open and
// its lock).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kuv {

// The process id of a name of that form; nothing for any other name.
std::optional<uint32_t> OwnerProcessOf(std::string_view name, std::string_view prefix, char separator,
                                       std::string_view suffix);

// Removes from folder the abandoned files of that form (links and files of
// other users are left alone).
void RemoveAbandonedFiles(const std::string& folder, std::string_view prefix, char separator,
                          std::string_view suffix);

}  // namespace kuv
