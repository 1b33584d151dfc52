/*
 * Reads a private file and cuts its text at the first line break.
 */
#include "server/common/security/password_file.h"

#include <algorithm>

#include "server/common/security/private_file.h"

namespace kuv {

std::string ReadPasswordFile(const std::string& path) {
  std::string text = ReadPrivateFile(path, "Arquivo de senha");
  // Without a break find_first_of answers npos, and min keeps the whole text.
  text.resize(std::min(text.find_first_of("\r\n"), text.size()));
  return text;
}

}  // namespace kuv
