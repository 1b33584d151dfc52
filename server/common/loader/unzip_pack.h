#pragma once
// Extracting a zip pack into a folder. Every entry is checked before
// anything is written: a name with "..", an absolute name (also "C:\" and
// "\\server" forms), a symbolic link, or a name that an existing link would
// lead out of the folder refuses the whole pack with
// "Caminho inválido no pacote: " + the entry's name. Files are written
// through a temporary file renamed into place; folders are created as named.
#include <string>

namespace kuv {

void ExtractPack(const std::string& zipPath, const std::string& folder);

}  // namespace kuv
