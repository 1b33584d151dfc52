#pragma once
// A password kept in a file of its own: the file's first line, read only
// when the file is private to its owner (private_file.h).
#include <string>

namespace kuv {

// Raises "Arquivo de senha PATH não encontrado" and, for a file that is not
// private, "Arquivo de senha PATH deve ser um arquivo comum ...: use o modo 0600".
std::string ReadPasswordFile(const std::string& path);

}  // namespace kuv
