/*
 * Folds a..z before the CRC, so "abc" and "ABC" share one number.
 */
#include "plugins/stdplugin/name_crc.h"

#include "platform/text/ansi_case.h"
#include "server/common/hash/crc32.h"

namespace kuv {

int32_t NameCrc(std::string_view text) { return static_cast<int32_t>(CRC32String(UpperCaseAscii(text))); }

}  // namespace kuv
