#include "platform/os/password_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"

namespace kuv {

std::string ReadPasswordFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw Exception("Arquivo de senha " + path + std::string(" não encontrado"_w));
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw Exception("Arquivo de senha " + path + std::string(" pode ser lido por outros: use o modo 0600"_w));
  std::string text = ReadFileBytes(path);
  text.resize(std::min(text.find_first_of("\r\n"), text.size()));
  return text;
}

}  // namespace kuv
