#pragma once
// WriteFileAtomic (files.h) for a file written piece by piece, so that a
// large file need not be held in memory first, and for a file that is not
// worth a disk flush.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kuv {

// Unflushed skips the flushes of the file and its folder: the file is still
// replaced at once for every reader while the system runs, but after a
// power loss it may be the old one, empty or partly written. Only for files
// whose loss costs nothing and whose readers reject a damaged one (a cache
// entry with its checksum).
enum class TFileFlush : uint8_t { Flushed, Unflushed };

// As WriteFileAtomic: write gets the temporary file's descriptor and name
// and writes the whole content; the file replaces path only when it
// returns, and a failure leaves no temporary file behind.
void WriteFileAtomicStreamed(const std::string& path,
                             const std::function<void(int fd, const std::string& tempName)>& write,
                             std::optional<mode_t> mode = std::nullopt, TFileFlush flush = TFileFlush::Flushed);
void WriteFileAtomic(const std::string& path, std::string_view bytes, std::optional<mode_t> mode, TFileFlush flush);

}  // namespace kuv
