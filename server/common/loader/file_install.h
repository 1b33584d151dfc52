#pragma once
// Replacing a file of the program folder atomically: the new content goes
// to a temporary file beside it, is checked, given its times and renamed
// over the file. Readers see the old file or the new one, never a part.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/stream.h"

namespace kuv {

// write fills the temporary file. When checksum is not 0 the written bytes
// must have it: otherwise nothing is replaced and the answer is false.
// A file that cannot be written or replaced raises "O arquivo <path> foi
// atualizado, mas está sendo utilizado por algum programa. ...".
bool InstallFile(const std::string& path, const std::function<void(TStream& out)>& write, uint32_t checksum,
                 std::optional<uint32_t> dosDateTime);

}  // namespace kuv
