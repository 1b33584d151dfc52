#pragma once
// WriteFileAtomic (files.h) for a file written piece by piece, so that a
// large file need not be held in memory first.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace kuv {

// As WriteFileAtomic: write gets the temporary file's descriptor and name
// and writes the whole content; the file replaces path only when it
// returns, and a failure leaves no temporary file behind.
void WriteFileAtomicStreamed(const std::string& path,
                             const std::function<void(int fd, const std::string& tempName)>& write,
                             std::optional<mode_t> mode = std::nullopt);

}  // namespace kuv
