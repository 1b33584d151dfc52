#pragma once
// Writing a file over itself, for files whose readers reject a damaged one
// (a cache entry with its checksum) and whose loss costs nothing.
//
// WriteFileAtomic replaces a file with a new one: a new inode, a rename and
// the old inode's release on every write, which costs more than the write
// itself for small files rewritten often. OverwriteFile keeps the inode:
// the bytes go over the old ones from the start and the file is cut to
// their length. While it runs (or after a crash or power loss) a reader may
// see the old bytes, the new ones, or a mix: the reader must tell.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace kuv {

// Creates the file with mode when it does not exist (an existing one keeps
// its mode); never follows a link at path. Raises when path cannot be
// opened or written.
void OverwriteFile(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace kuv
