#pragma once
// A password kept in a file of its own: the file's first line, read only
// when no one but its owner may read or write it (mode 0600 or less).
#include <string>

namespace kuv {

// Raises "Arquivo de senha PATH não encontrado" and "Arquivo de senha PATH
// pode ser lido por outros: use o modo 0600".
std::string ReadPasswordFile(const std::string& path);

}  // namespace kuv
