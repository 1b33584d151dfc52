#pragma once
// A file holding a secret (a password, a signing key) is read only when it
// is private to its owner: a regular file, not a symbolic link, owned by the
// user who runs the program, that neither group nor others may read or
// write (mode 0600 or less). The checks are made on the opened file, so the
// name cannot be swapped between the check and the read.
#include <string>

namespace kuv {

// The bytes of the file at path. what names the file in messages
// ("Arquivo de senha"); raises "<what> <path> não encontrado" when it is
// missing and "<what> <path> deve ser um arquivo comum do usuário que roda
// o programa, privado ao dono: use o modo 0600" when it is not private.
std::string ReadPrivateFile(const std::string& path, const std::string& what);

}  // namespace kuv
